// What happens to the engine's processes cannot take the game down without a
// word or leave a process behind: an engine process killed while it is being
// launched (WebKitGTK then ends its host process itself), engine processes
// that do not end when the program does, and the display going away.
import { execFile } from "node:child_process";
import { readdirSync } from "node:fs";
import { promisify } from "node:util";
import { describe, expect, test } from "vitest";
import { startXvfb } from "../support/displays";
import { processEntry } from "../support/procfs";
import { sleep } from "../support/sleep";
import { closeWindow, gameWindow, waitForDealtBoard, windowsOf } from "./gameWindows";
import { descendants, stillRunning, webProcesses, type Proc } from "./processes";
import { kill, start, title, within, type Started } from "./program";
import { settled } from "./quiet";
import { Game } from "./game";
import { startDriver } from "./webdriver";

const run = promisify(execFile);

/** Starts of the game per launch scenario; SURVIVE_LAUNCH_KILLS=30 repeats them as often as that. */
const launchKills = Number(process.env.SURVIVE_LAUNCH_KILLS ?? 2);

/** What the watcher writes when the game's own process ended without a word. */
const gameLost = /the game's process ended unexpectedly/;

/** Every process ever seen below the program, so that one that left its tree is still checked. */
class Seen {
  private readonly procs = new Map<number, Proc>();

  look(root: number): Proc[] {
    const found = descendants(root);
    for (const proc of found) this.procs.set(proc.pid, proc);
    return found;
  }

  add(proc: Proc): void {
    this.procs.set(proc.pid, proc);
  }

  /** Those still running, after a moment for any that is about to end. */
  async left(): Promise<Proc[]> {
    let left = stillRunning([...this.procs.values()]);
    for (let tries = 0; left.length > 0 && tries < 10; tries++) {
      await sleep(50);
      left = stillRunning(left);
    }
    return left;
  }
}

/**
 * Kills the first process named `name` below `root` that is not in `known`,
 * as soon as it shows in the process table, while the engine is still
 * launching it. A look at the whole table takes tens of milliseconds on a
 * busy machine, too long for that: each look reads only the processes that
 * are new since the last one, and those whose parent is the program's.
 */
async function killAsItStarts(game: Started, name: string, seen: Seen, known: ReadonlySet<number> = new Set()): Promise<number> {
  const root = game.pid;
  const deadline = Date.now() + 20_000;
  const ours = new Set([root, ...seen.look(root).map((proc) => proc.pid)]);
  // Processes looked at for good: not the program's, or not the one sought.
  const done = new Set<number>(known);
  for (;;) {
    for (const entry of readdirSync("/proc")) {
      const pid = Number(entry);
      if (!Number.isInteger(pid) || done.has(pid)) continue;
      const found = processEntry(pid);
      if (found === undefined) continue;
      if (!ours.has(found.ppid)) {
        done.add(pid);
        continue;
      }
      ours.add(pid);
      // Spawned, but until it has run the engine's executable it still bears the program's name.
      if (found.name !== name) {
        if (found.name !== "solitaire") done.add(pid);
        continue;
      }
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // ended already
      }
      seen.look(root);
      seen.add({ pid, name });
      return pid;
    }
    if (Date.now() > deadline || game.ended()) throw new Error(`no ${name} started below ${root}; stderr: ${game.stderr()}`);
    await new Promise((done) => setImmediate(done));
  }
}

type Outcome = "told" | "played on";

/**
 * After an engine process was killed at launch, either the game's process
 * went down with it and the player is told (the notice, then status 101), or
 * the engine took it like any other end and the game plays on with a dealt
 * board, closing with status 0. Either way nothing of the program is left.
 * (The program ending without the notice fails the wait for it to settle.)
 */
async function outcome(game: Started, seen: Seen): Promise<Outcome> {
  // Whichever way it went, the program has done all it will do in answer once it settles.
  await settled([game.pid], "the program after the kill").catch((error: Error) => {
    throw new Error(`${error.message}; ended: ${game.ended()}; stderr: ${game.stderr()}`);
  });
  let result: Outcome;
  if (gameLost.test(game.stderr())) {
    // The game's windows went with its process: the one left is the notice.
    const [notice, ...others] = await windowsOf(game.pid, `^${title}$`);
    expect(notice, `the notice; stderr: ${game.stderr()}`).toBeDefined();
    expect(others).toEqual([]);
    expect(seen.look(game.pid), "only the watcher runs while it tells").toEqual([]);
    await run(closeWindow, [notice!]);
    expect(await within(10_000, "exit after the notice", game.exited), game.stderr()).toEqual({ code: 101, signal: null });
    result = "told";
  } else {
    const window = await gameWindow(game);
    await waitForDealtBoard(window);
    expect(webProcesses(game.pid)).toHaveLength(1);
    seen.look(game.pid);
    await run(closeWindow, [window]);
    expect(await within(10_000, "exit after close", game.exited), game.stderr()).toEqual({ code: 0, signal: null });
    result = "played on";
  }
  expect(await seen.left(), "processes left behind").toEqual([]);
  return result;
}

function tally(what: string, outcomes: Outcome[]): void {
  const told = outcomes.filter((o) => o === "told").length;
  console.log(`${what}: ${outcomes.length} kills at launch, ${told} told by the notice (status 101), ${outcomes.length - told} played on with a fresh page`);
}

describe("an engine process killed while it is being launched", () => {
  test.each([
    { what: "the web process", name: "WebKitWebProces" },
    { what: "the network process", name: "WebKitNetworkPr" },
  ])("$what, at start-up: the player is told or plays on, and nothing is left", { timeout: 60_000 + launchKills * 30_000 }, async ({ what, name }) => {
    const outcomes: Outcome[] = [];
    for (let round = 0; round < launchKills; round++) {
      const game = start();
      try {
        const seen = new Seen();
        await killAsItStarts(game, name, seen);
        outcomes.push(await outcome(game, seen));
      } finally {
        kill(game);
      }
    }
    tally(`${what} at start-up`, outcomes);
  });

  test("the web process replacing a killed one, mid-game: the player is told or plays on, and nothing is left", { timeout: 60_000 + launchKills * 40_000 }, async () => {
    const outcomes: Outcome[] = [];
    for (let round = 0; round < launchKills; round++) {
      const game = start();
      try {
        const seen = new Seen();
        await waitForDealtBoard(await gameWindow(game));
        const [first] = webProcesses(game.pid);
        seen.look(game.pid);
        process.kill(first!.pid, "SIGKILL");
        await killAsItStarts(game, "WebKitWebProces", seen, new Set([first!.pid]));
        outcomes.push(await outcome(game, seen));
      } finally {
        kill(game);
      }
    }
    tally("the replacing web process", outcomes);
  });
});

describe("engine processes that do not end with the program", () => {
  // The program gives its helpers a second after the last window before it
  // ends them; the rest is slack for a busy machine.
  const bound = 5_000;

  test.each([
    { what: "web", name: "WebKitWebProces" },
    { what: "network", name: "WebKitNetworkPr" },
  ])("a stopped $what process at close is ended: status 0 within the bound, said on stderr, nothing left", async ({ name }) => {
    const game = start();
    try {
      const seen = new Seen();
      const window = await gameWindow(game);
      await waitForDealtBoard(window);
      const stopped = seen.look(game.pid).find((proc) => proc.name === name);
      process.kill(stopped!.pid, "SIGSTOP");
      await run(closeWindow, [window]);
      expect(await within(bound, "exit after close", game.exited), game.stderr()).toEqual({ code: 0, signal: null });
      // Ended by the game itself, not left to its watcher.
      expect(game.stderr()).toMatch(new RegExp(`ended 1 engine process that had not exited when the program ended: ${name} ${stopped!.pid}`));
      expect(await seen.left(), "processes left behind").toEqual([]);
    } finally {
      kill(game);
    }
  });

  test("a page whose script spins at close is ended: the program ends within the bound and nothing is left", async () => {
    const driver = await startDriver();
    const seen = new Seen();
    let program: number | undefined;
    try {
      const game = await Game.open(driver);
      // The program the driver started, and the game's window, which names it as the owner.
      program = seen.look(driver.pid).find((proc) => proc.name === "solitaire-autom")?.pid;
      expect(program, "the driver started the game").toBeDefined();
      const [window] = await windowsOf(program!, `^${title}$`);
      // The web process's main thread never returns to its loop again.
      // (Not at once: the driver's answer would never come.)
      await game.session.execute("setTimeout(() => { for (;;) {} }, 300);");
      await sleep(800);
      const web = seen.look(driver.pid).find((proc) => proc.name === "WebKitWebProces");
      expect(processEntry(web!.pid)?.state, "the web process spins").toBe("R");
      await run(closeWindow, [window!]);
      const closedAt = Date.now();
      while (stillRunning([{ pid: program!, name: "solitaire-autom" }]).length > 0) {
        expect(Date.now() - closedAt, "the program ends after its window was closed").toBeLessThan(bound);
        await sleep(50);
      }
      expect(driver.log()).toMatch(new RegExp(`ended 1 engine process that had not exited when the program ended: WebKitWebProces ${web!.pid}`));
      expect(await seen.left(), "processes left behind").toEqual([]);
    } finally {
      if (program !== undefined && stillRunning([{ pid: program, name: "solitaire-autom" }]).length > 0) process.kill(program, "SIGKILL");
      await driver.stop();
    }
  });
});

describe("the display going away", () => {
  test("ends the program with status 101 and a line, its stopped web process ended too", async () => {
    const server = await startXvfb();
    const environment: NodeJS.ProcessEnv = { ...process.env, DISPLAY: server.display };
    delete environment.WAYLAND_DISPLAY;
    const game = start(environment);
    try {
      const seen = new Seen();
      await gameWindow(game, 15_000, server.display);
      let web: Proc | undefined;
      while ((web = seen.look(game.pid).find((proc) => proc.name === "WebKitWebProces")) === undefined) await sleep(50);
      process.kill(web.pid, "SIGSTOP");
      await server.stop();
      expect(await within(5_000, "exit after the display went", game.exited), game.stderr()).toEqual({ code: 101, signal: null });
      expect(game.stderr()).toMatch(/^solitaire: the connection to the display was lost$/m);
      expect(await seen.left(), "processes left behind").toEqual([]);
    } finally {
      kill(game);
      await server.stop();
    }
  });
});
