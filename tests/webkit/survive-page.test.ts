// What the page cannot do to the game, in the game's own engine and window.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { afterAll, afterEach, beforeAll, describe, expect, test } from "vitest";
import { automationProcess, Game } from "./game";
import { settled } from "./quiet";
import { startDriver, type Driver } from "./webdriver";
import { parsePpm, showsDealtTableau, whiteLedges } from "./windowPixels";

const run = promisify(execFile);

let driver: Driver;
let game: Game;
let gamePid: number;

beforeAll(async () => {
  driver = await startDriver();
  game = await Game.open(driver);
  gamePid = automationProcess(driver);
});

afterAll(async () => {
  await game?.close();
  await driver?.stop();
});

/** How one bridge call settled: its answer or its refusal's message, or still pending. */
type Outcome = { answered: unknown } | { refused: string } | { pending: true };

/**
 * Posts each message (a JavaScript expression, evaluated in the page) through
 * the bridge at once, one after another without waiting, and gives how each
 * settled. A call still pending after 5 s counts as pending: an unanswered
 * call stays so for good.
 */
function post(...messages: string[]): Promise<Outcome[]> {
  return game.session.executeAsync<Outcome[]>(
    `const done = arguments[arguments.length - 1];
     const bridge = window.webkit.messageHandlers.solitaire;
     const pending = new Promise((resolve) => setTimeout(() => resolve({ pending: true }), 5000));
     const settling = [${messages.map((message) => `() => (${message})`).join(", ")}].map((message) => {
       try {
         return Promise.race([
           bridge.postMessage(message()).then((answered) => ({ answered }), (error) => ({ refused: String(error?.message ?? error) })),
           pending,
         ]);
       } catch (error) {
         return { refused: "thrown: " + String(error?.message ?? error) };
       }
     });
     Promise.all(settling).then(done);`,
  );
}

const version = `{ family: "app", command: "version" }`;
const answered = { answered: "0.1.0" };

describe("bridge calls the engine cannot serialise", () => {
  test.each([
    { shape: "a function", args: `() => 1`, why: "a function at the call.args" },
    { shape: "an object with a method", args: `{ x: 1, move() {} }`, why: "a function at the call.args.move" },
    { shape: "a getter that throws", args: `{ get x() { throw new Error("no") } }`, why: "a getter that throws at the call.args.x" },
    { shape: "a symbol", args: `{ x: Symbol("x") }`, why: "a symbol at the call.args.x" },
    { shape: "a WeakMap", args: `new WeakMap()`, why: "a WeakMap at the call.args" },
    { shape: "a Map", args: `new Map([["x", 1]])`, why: "a Map at the call.args" },
    { shape: "a cycle", args: `(() => { const a = []; a.push(a); return a; })()`, why: "a cycle at the call.args[0]" },
    {
      shape: "nesting 100,000 deep",
      args: `(() => { let v = 0; for (let i = 0; i < 100000; i++) v = [v]; return v; })()`,
      why: "nesting deeper than 64",
    },
    { shape: "an infinite number", args: `{ x: 1 / 0 }`, why: "the number Infinity at the call.args.x" },
    { shape: "a lone surrogate", args: `{ x: "\\ud83c" }`, why: "a string with a lone surrogate at the call.args" },
  ])("$shape is refused at once, and the next call is answered", async ({ args, why }) => {
    const [refused, next] = await post(`{ family: "app", command: "version", args: ${args} }`, version);
    expect(refused).toEqual({ refused: expect.stringContaining(`solitaire bridge: the call cannot be sent: ${why}`) });
    expect(next).toEqual(answered);
  });

  test("a call with undefined members and plain values in its arguments is answered", async () => {
    const [call] = await post(`{ family: "app", command: "version", args: { a: undefined, b: [1, "two", null, true, { c: -0.5 }] } }`);
    expect(call).toEqual(answered);
  });

  test("the page cannot replace its side of the bridge by assigning to it", async () => {
    await game.session.execute(
      `const bridge = window.webkit.messageHandlers.solitaire;
       try { bridge.postMessage = (message) => Object.getPrototypeOf(bridge).postMessage.call(bridge, message); } catch {}`,
    );
    const [refused] = await post(`{ family: "app", command: "version", args: () => 1 }`);
    expect(refused).toEqual({ refused: expect.stringContaining("a function at the call.args") });
  });

  test("the page's side of the bridge outlives the engine's garbage collections", async () => {
    // Enough garbage for several full collections of the page's heap.
    await game.session.execute(`for (let i = 0, kept = []; i < 30; i++) kept[i % 3] = new Array(1e6).fill(i);`);
    const [refused] = await post(`{ family: "app", command: "version", args: () => 1 }`);
    expect(refused).toEqual({ refused: expect.stringContaining("a function at the call.args") });
  });
});

describe("oversized bridge calls", () => {
  test.each([
    { shape: "a 200 MB string", args: `{ text: "x".repeat(200 * 1024 * 1024) }` },
    { shape: "1,000,000 keys", args: `Object.fromEntries(Array.from({ length: 1000000 }, (_, i) => ["k" + i, i]))` },
    // Under the limit in characters, over it in UTF-8 bytes, as the host counts.
    { shape: "32,768 two-byte characters", args: `{ text: "é".repeat(32768) }` },
  ])("$shape is refused at once, and a small call behind it is answered", async ({ args }) => {
    const [refused, next] = await post(`{ family: "app", command: "version", args: ${args} }`, version);
    expect(refused).toEqual({ refused: "solitaire bridge: the call is longer than 65536 bytes of JSON" });
    expect(next).toEqual(answered);
  });

  test("a call of exactly 65,536 bytes is answered", async () => {
    // The call's own 55 bytes around the text make up the rest.
    const [call] = await post(`{ family: "app", command: "version", args: { text: "x".repeat(65536 - 55) } }`);
    expect(call).toEqual(answered);
  });
});

/** The game's window as RGB pixels, from the X server. */
async function windowShot() {
  const { stdout: ids } = await run("xdotool", ["search", "--onlyvisible", "--pid", String(gamePid), "--name", "^solitaire by tarnwick$"]);
  const window = ids.trim().split("\n")[0] as string;
  const { stdout } = await run("import", ["-window", window, "-depth", "8", "ppm:-"], { encoding: "buffer", maxBuffer: 16 * 1024 * 1024 });
  return parsePpm(stdout);
}

describe("the top frame", () => {
  const home = "solitaire://localhost/index.html";

  // A navigation let through takes the game with it: the next case gets it back.
  afterEach(async () => {
    if ((await game.session.currentUrl()) === home) return;
    await game.session.navigate(home);
    await game.waitFor("the dealt board", (board) => board.columns.flat().length === 28);
  });

  test.each(["about:blank", "about:srcdoc"])("a navigation to %s is refused and the board stays", async (url) => {
    await game.session.execute(`window.stillTheGame = true; location.href = arguments[0];`, url);
    // The navigation is decided, and a page it let through would be drawn,
    // once the game has nothing left to do.
    await settled([gamePid], `the game after the navigation to ${url}`);
    expect(await game.session.currentUrl()).toBe(home);
    expect(await game.session.execute("return window.stillTheGame === true")).toBe(true);
    const shot = await windowShot();
    expect(showsDealtTableau(whiteLedges(shot.rgb, shot.width))).toBe(true);
  });
});
