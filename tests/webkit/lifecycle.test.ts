// The shipped program's lifecycle, watched from outside as a player's desktop
// would see it: start, a dealt board on the screen, close through the window
// manager's request; over and over. A start with no display to open. And the
// page's engine process ending under a running game, once and again and again.
import { execFile } from "node:child_process";
import { existsSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { describe, expect, test } from "vitest";
import { startXvfb } from "../support/displays";
import { sleep } from "../support/sleep";
import { automationBinary } from "./game";
import { closeWindow, gameWindow, noticeWindow, waitForDealtBoard, windowPixels, windowTitle } from "./gameWindows";
import { descendants, stillRunning, webProcessOf, webProcesses, type WebProcess } from "./processes";
import { settled } from "./quiet";
import { gameBinary, kill, start, title, within, type Started } from "./program";
import { Session, startDriver } from "./webdriver";
import { showsDealtTableau, waitForScreen } from "./windowPixels";

const run = promisify(execFile);

describe("build/solitaire", () => {
  test("20 cycles of start, dealt board, close: each ends with status 0 and leaves no WebKit process", { timeout: 240_000 }, async () => {
    expect(existsSync(gameBinary), `${gameBinary} is built`).toBe(true);
    expect(existsSync(closeWindow), `${closeWindow} is built`).toBe(true);
    for (let cycle = 1; cycle <= 20; cycle++) {
      const game = start();
      try {
        const window = await gameWindow(game);
        await waitForDealtBoard(window);
        const helpers = descendants(game.pid);
        const names = new Set(helpers.map((proc) => proc.name));
        expect(names, `cycle ${cycle}: web engine processes while running`).toContain("WebKitWebProces");
        expect(names).toContain("WebKitNetworkPr");

        await run(closeWindow, [window]);
        const ended = await within(10_000, `cycle ${cycle}: exit after close`, game.exited);
        expect(ended, `cycle ${cycle}; stderr: ${game.stderr()}`).toEqual({ code: 0, signal: null });
        // The program waits for its helpers before it exits; give a straggler a moment all the same.
        let left = stillRunning(helpers);
        for (let tries = 0; left.length > 0 && tries < 20; tries++) {
          await sleep(50);
          left = stillRunning(helpers);
        }
        expect(left, `cycle ${cycle}: processes left behind`).toEqual([]);
      } finally {
        kill(game);
      }
    }
  });

  test("the shipped game gives WebDriver no session: it plays on as if started by hand", async () => {
    const driver = await startDriver();
    let gamePid: number | undefined;
    try {
      // What the driver answered, as soon as it answers.
      let answer: string | undefined;
      void Session.create(driver, gameBinary, ["--automation"]).then(
        async (session) => {
          answer = "session";
          await session.delete();
        },
        (error: Error) => (answer = `no session: ${error.message}`),
      );
      const deadline = Date.now() + 15_000;
      while (gamePid === undefined && Date.now() < deadline) {
        gamePid = descendants(driver.pid).find((proc) => proc.name === "solitaire")?.pid;
        if (gamePid === undefined) await sleep(100);
      }
      expect(gamePid, "the driver started build/solitaire").toBeDefined();
      const game = { pid: gamePid as number, stderr: () => driver.log(), ended: () => false };
      const window = await gameWindow(game);
      await waitForDealtBoard(window);
      // The driver asks for its session as soon as it reaches the game; the
      // automation build has one about a second after its board is up. Once
      // the driver, the game and its helpers have all settled, the game has
      // answered everything the driver asked and nothing is on its way; an
      // answer already read is passed on before the next turn of this loop.
      await settled([driver.pid], "the driver and the game");
      await new Promise((done) => setImmediate(done));
      expect(answer ?? "still no session").toBe("still no session");

      await run(closeWindow, [window]);
      for (let tries = 0; stillRunning([{ pid: gamePid as number, name: "solitaire" }]).length > 0; tries++) {
        expect(tries, "the game ends after its window is closed").toBeLessThan(100);
        await sleep(100);
      }
    } finally {
      if (gamePid !== undefined && stillRunning([{ pid: gamePid, name: "solitaire" }]).length > 0) process.kill(gamePid, "SIGKILL");
      await driver.stop();
    }
  });

  // The engine reads the switch only from the environment it starts with, so
  // one set after the web process was spawned would be lost without a sign.
  test("the web process starts with JavaScriptCore's optimising compiler off", async () => {
    const environment: NodeJS.ProcessEnv = { ...process.env };
    delete environment.JSC_useDFGJIT;
    const game = start(environment);
    try {
      await waitForDealtBoard(await gameWindow(game));
      expect(webProcessOf(game.pid).environment().get("JSC_useDFGJIT")).toBe("false");
    } finally {
      process.kill(game.pid, "SIGKILL");
    }
  });

  // GTK would otherwise end the process on its own terms; the program reports it instead.
  test.each([
    { what: "no display named", env: { DISPLAY: undefined } },
    { what: "a display nobody serves", env: { DISPLAY: ":4711" } },
  ])("a start with $what fails clearly with status 101", async ({ env }) => {
    const environment: NodeJS.ProcessEnv = { ...process.env, ...env, WAYLAND_DISPLAY: undefined };
    for (const name of Object.keys(environment)) if (environment[name] === undefined) delete environment[name];
    const game = start(environment);
    const ended = await within(15_000, "exit without a display", game.exited);
    expect(ended).toEqual({ code: 101, signal: null });
    expect(game.stderr()).toMatch(/display/i);
  });
});

describe("the web process ending while the window stays", () => {
  /**
   * Kills the game's web process once the window shows a dealt board, and
   * waits until it shows another one: a fresh page with a new deal (a random
   * deal differs from the one before on the screen).
   */
  async function killAndAwaitNewDeal(game: Started, window: string): Promise<{ killed: number; shownAfter: number }> {
    await waitForDealtBoard(window);
    const before = await windowPixels(window);
    const [web, ...others] = webProcesses(game.pid);
    expect(web, "the game's web process").toBeDefined();
    expect(others).toEqual([]);
    process.kill(web!.pid, "SIGKILL");
    const killedAt = Date.now();
    await waitForScreen(() => windowPixels(window), "a new deal after the kill", (ledges, shot) => showsDealtTableau(ledges) && !shot.rgb.every((v, i) => v === before.rgb[i]), 10_000);
    return { killed: web!.pid, shownAfter: Date.now() - killedAt };
  }

  test("a killed web process is followed within seconds by a freshly dealt board, and the game runs on", async () => {
    const game = start();
    try {
      const window = await gameWindow(game);
      const { killed } = await killAndAwaitNewDeal(game, window);
      const now = webProcesses(game.pid);
      expect(now).toHaveLength(1);
      expect(now[0]?.pid).not.toBe(killed);
      expect(game.ended(), `the game still runs; stderr: ${game.stderr()}`).toBe(false);

      // And it still closes as usual.
      await run(closeWindow, [window]);
      expect(await within(10_000, "exit after close", game.exited)).toEqual({ code: 0, signal: null });
    } finally {
      kill(game);
    }
  });

  test("after a restart the history has two entries, and the mouse's back and forward buttons still keep the game", { timeout: 60_000 }, async () => {
    const game = start();
    try {
      const window = await gameWindow(game);
      await killAndAwaitNewDeal(game, window);
      await waitForDealtBoard(window);
      const before = await windowPixels(window);
      // Buttons 8 and 9 are a mouse's back and forward buttons under X11.
      for (const button of ["8", "9", "8"]) {
        await run("xdotool", ["mousemove", "--window", window, "400", "700", "click", button]);
        // A navigation the press set off would be loaded and drawn by the
        // time the game and its helpers have nothing left to do.
        await settled([game.pid], `the game after button ${button}`);
        const after = await windowPixels(window);
        expect(after.rgb.every((v, i) => v === before.rgb[i]), `the board after button ${button}`).toBe(true);
      }
      expect(game.ended(), `stderr: ${game.stderr()}`).toBe(false);
    } finally {
      kill(game);
    }
  });

  test("a web process that keeps ending ends the program with status 101 and says why, on standard error and in a message", { timeout: 120_000 }, async () => {
    const game = start();
    try {
      const window = await gameWindow(game);
      // Three times the page is loaded afresh...
      for (let kill = 1; kill <= 3; kill++) await killAndAwaitNewDeal(game, window);
      // ...and the fourth end within the minute is one too many.
      await waitForDealtBoard(window);
      const [web] = webProcesses(game.pid);
      process.kill(web!.pid, "SIGKILL");
      // A player who started the game from a menu has no terminal: a message
      // in a window of its own says why, and the program waits for it.
      const notice = await noticeWindow(game, window);
      expect(await windowTitle(notice)).toBe(title);
      // Were it to end on its own, with or without a timer, it would never
      // settle with the message up: ending, it winds its helpers down.
      await settled([game.pid], "the program showing its message");
      expect(game.ended(), "the program waits until the message is closed").toBe(false);
      await run(closeWindow, [notice]);
      const ended = await within(10_000, "exit after the message was closed", game.exited);
      expect(ended, `stderr: ${game.stderr()}`).toEqual({ code: 101, signal: null });
      expect(game.stderr()).toMatch(/the web view's process ended 4 times within 60 s .*giving up/);
    } finally {
      kill(game);
    }
  });
});

describe.concurrent("a page that stops answering", () => {
  // WebKit takes a page that leaves a key press unanswered for 3 s as not
  // answering, and the shell asks the page a question of its own after each
  // pointer press; either way the shell gives up on the page only once it has
  // not answered for half a minute, and then ends its process and deals
  // afresh. Each case presses the board every second, as a player facing a
  // frozen board would. The cases run side by side, each game on a display of
  // its own (windows without a window manager would all open in one place).
  const hangTime = 30_000;
  const patience = 25_000;

  type Input = "keys" | "clicks";

  /** A game on a display of its own, for `body`. */
  async function onOwnDisplay(binary: string, args: string[], body: (game: Started, window: string, env: NodeJS.ProcessEnv) => Promise<void>): Promise<void> {
    const server = await startXvfb();
    const env = { ...process.env, DISPLAY: server.display };
    const game = start(env, binary, args);
    try {
      const window = await gameWindow(game, 15_000, env.DISPLAY);
      await waitForDealtBoard(window, 20_000, env.DISPLAY);
      await body(game, window, env);
    } finally {
      kill(game);
      await server.stop();
    }
  }

  const xdotool = (env: NodeJS.ProcessEnv, args: string[]) => run("xdotool", args, { env });

  /** One key press or one click on the empty felt below the tableau, which the game ignores. */
  async function press(window: string, env: NodeJS.ProcessEnv, input: Input): Promise<void> {
    const action = input === "keys" ? ["key", "--window", window, "Escape"] : ["click", "1"];
    await xdotool(env, ["mousemove", "--window", window, "400", "780", ...action]);
  }

  /** Presses every second until `done` holds or `ms` have passed; the milliseconds it took, or undefined. */
  async function pressUntil(window: string, env: NodeJS.ProcessEnv, input: Input, done: () => boolean, ms: number): Promise<number | undefined> {
    const startedAt = Date.now();
    while (Date.now() - startedAt < ms) {
      if (done()) return Date.now() - startedAt;
      await press(window, env, input);
      await sleep(1000);
    }
    return done() ? Date.now() - startedAt : undefined;
  }

  /** The board answers a click on the stock: a card is turned, and the window shows it. */
  async function answersAClick(window: string, env: NodeJS.ProcessEnv): Promise<void> {
    await waitForDealtBoard(window, 20_000, env.DISPLAY);
    const before = await windowPixels(window, env.DISPLAY);
    await xdotool(env, ["mousemove", "--window", window, "100", "140", "click", "1"]);
    await waitForScreen(() => windowPixels(window, env.DISPLAY), "the stock's card turned", (_, shot) => !shot.rgb.every((v, i) => v === before.rgb[i]), 10_000);
  }

  /** A page script that spins for good once the middle button is released over the page (test builds only). */
  function spinOnMiddleClick(): string {
    const file = join(mkdtempSync(join(tmpdir(), "solitaire-spin-")), "spin.js");
    writeFileSync(file, 'addEventListener("auxclick", (event) => { if (event.button === 1) for (;;) {} });\n');
    return file;
  }

  async function awaitFreshPage(game: Started, window: string, env: NodeJS.ProcessEnv, hung: WebProcess, input: Input, what: string): Promise<void> {
    const fresh = () => webProcesses(game.pid).some((proc) => proc.pid !== hung.pid);
    const took = await pressUntil(window, env, input, fresh, hangTime + patience);
    expect(took, `${what}: a new web process within ${(hangTime + patience) / 1000} s; stderr: ${game.stderr()}`).toBeDefined();
    console.log(`${what}: a new web process ${((took as number) / 1000).toFixed(1)} s after the page stopped answering`);
    expect(took as number, "not before the page had been given its half minute").toBeGreaterThan(hangTime);
    expect(stillRunning([{ pid: hung.pid, name: "WebKitWebProces" }]), "the hung process was ended").toEqual([]);
    await answersAClick(window, env);
    expect(game.ended(), `the game runs on; stderr: ${game.stderr()}`).toBe(false);
  }

  // WebKit itself notices a stopped page through key presses, and a spinning
  // one through pointer presses too, but a stopped one not through pointer
  // presses: that case rests on the shell's own question alone. A hang is no
  // process failing: after it, the restart budget still allows its three
  // restarts within the minute.
  test.for([
    { hang: "stopped", input: "keys", thenKills: 3 },
    { hang: "stopped", input: "clicks", thenKills: 0 },
    { hang: "spinning", input: "clicks", thenKills: 0 },
  ] as const)("a web process $hang for good, pressed with $input: its page is ended and dealt afresh, the game runs on", { timeout: 120_000 }, async ({ hang, input, thenKills }) => {
    const spins = hang === "spinning";
    const args = spins ? ["--automation", `--document-start-script=${spinOnMiddleClick()}`] : [];
    await onOwnDisplay(spins ? automationBinary : gameBinary, args, async (game, window, env) => {
      const hung = webProcessOf(game.pid);
      if (spins) await xdotool(env, ["mousemove", "--window", window, "400", "780", "click", "2"]);
      else process.kill(hung.pid, "SIGSTOP");
      await awaitFreshPage(game, window, env, hung, input, `${hang}, ${input}`);
      for (let kill = 1; kill <= thenKills; kill++) {
        const web = webProcessOf(game.pid);
        process.kill(web.pid, "SIGKILL");
        for (const deadline = Date.now() + 10_000; !webProcesses(game.pid).some((proc) => proc.pid !== web.pid); await sleep(100)) {
          expect(Date.now() < deadline && !game.ended(), `kill ${kill} after the hang: a new web process; stderr: ${game.stderr()}`).toBe(true);
        }
        await answersAClick(window, env);
      }
      expect(game.ended(), `the game runs on; stderr: ${game.stderr()}`).toBe(false);
    });
  });

  test.for([2_000, 12_000])("a web process stopped for %i ms is waited out: the same process and game go on", { timeout: 120_000 }, async (stopFor) => {
    await onOwnDisplay(gameBinary, [], async (game, window, env) => {
      const web = webProcessOf(game.pid);
      process.kill(web.pid, "SIGSTOP");
      const stoppedAt = Date.now();
      await pressUntil(window, env, "keys", () => Date.now() - stoppedAt > stopFor, stopFor + 1000);
      process.kill(web.pid, "SIGCONT");
      // Past the time a hang that began with the stop would have been acted on.
      const replaced = () => webProcesses(game.pid).some((proc) => proc.pid !== web.pid);
      const replacedAfter = await pressUntil(window, env, "clicks", replaced, hangTime + 10_000);
      expect(replacedAfter, `the page was thrown away; stderr: ${game.stderr()}`).toBeUndefined();
      await answersAClick(window, env);
      expect(webProcessOf(game.pid).same(web)).toBe(true);
    });
  });
});
