// The command bridge in the game's own engine: solitaire-automation under a
// private Xvfb, driven through WebKitWebDriver. The page posts a call carrying
// a value that is huge or that the engine cannot serialise, and a small call
// right behind it; the figures are how long each took to settle, from the
// moment it was posted (the huge value is built before). The page's side of
// the bridge refuses the first at once; without it the engine held the
// bridge for seconds, or never answered.
//
//   npx jiti tests/bench/bridgeWebkit.ts [AUTOMATION-BINARY]
import { automationBinary, Game } from "../webkit/game";
import type { Driver } from "../webkit/webdriver";
import { summarise, type Figure } from "./figures";
import { measureInGame, runAlone } from "./webkitGame";

const section = "bridge";
const runs = Number(process.env.BENCH_WEBKIT_BRIDGE_RUNS ?? 3);
/** A call still unsettled after this long counts as this long: an unanswered call stays so. */
const capMs = 20_000;

const carried = [
  { name: "a 200 MB string", args: `{ text: "x".repeat(200 * 1024 * 1024) }` },
  { name: "1,000,000 keys", args: `Object.fromEntries(Array.from({ length: 1000000 }, (_, i) => ["k" + i, i]))` },
  { name: "a function", args: `() => 1` },
];

interface Settled {
  /** ms from posting to settling (capped). */
  carrying: number;
  behind: number;
}

async function postOnce(game: Game, args: string): Promise<Settled> {
  return game.session.executeAsync<Settled>(
    `const done = arguments[arguments.length - 1];
     const bridge = window.webkit.messageHandlers.solitaire;
     const message = { family: "app", command: "version", args: ${args} };
     const timed = (post) => {
       const started = performance.now();
       const cap = new Promise((resolve) => setTimeout(resolve, ${capMs}));
       let settling;
       try {
         settling = Promise.resolve(post());
       } catch {
         settling = Promise.resolve();
       }
       return Promise.race([settling.catch(() => {}), cap]).then(() => Math.min(${capMs}, performance.now() - started));
     };
     const carrying = timed(() => bridge.postMessage(message));
     const behind = timed(() => bridge.postMessage({ family: "app", command: "version" }));
     Promise.all([carrying, behind]).then(([carrying, behind]) => done({ carrying, behind }));`,
  );
}

export async function measureBridgeInWebkit(binary = automationBinary): Promise<Figure[]> {
  const open = (driver: Driver) => Game.open(driver, undefined, binary);
  return measureInGame(open, async (game) => {
    const figures: Figure[] = [];
    for (const { name, args } of carried) {
      const results: Settled[] = [];
      for (let run = 0; run < runs; run++) results.push(await postOnce(game, args));
      const note = `capped at ${capMs / 1000} s: a call never answered counts ${capMs / 1000} s`;
      figures.push(
        summarise(section, `call carrying ${name}, settled after`, "ms", results.map((r) => r.carrying), note),
        summarise(section, "  a small call posted behind it, answered after", "ms", results.map((r) => r.behind)),
      );
    }
    return figures;
  });
}

runAlone("bridgeWebkit.ts", measureBridgeInWebkit);
