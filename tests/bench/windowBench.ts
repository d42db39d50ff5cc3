// Window figures of the real game executable under a private Xvfb, observed
// from outside (the executable is the shipped one, unchanged):
// - start-up: exec to the first frame that shows the dealt board (felt and
//   card faces on screen), seen by tests/bench/probe/board_probe.c;
//   cold = first start with new, empty XDG cache/data/config directories,
//   warm = later starts reusing the directories of an earlier start;
// - memory: proportional set size of the game and every process under it
//   (the web engine's helpers), with the board dealt, and again after 50
//   "New Game" presses and 500 moves made with synthetic X input.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { summarise, type Figure } from "./figures";
import type { BoardLayout, Point } from "./pageBench";

const section = "window";
const coldRuns = Number(process.env.BENCH_COLD_RUNS ?? 3);
const warmRuns = Number(process.env.BENCH_WARM_RUNS ?? 5);
const churnRuns = Number(process.env.BENCH_CHURN_RUNS ?? 3);
const newGames = 50;
const movesPerGame = 10; // 50 × 10 = 500 moves
/** Quiet time after the board appears (or after the input) before memory is read. */
const settleMs = 2000;

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

interface ProbeReport {
  pid: number;
  window: number;
  x: number;
  y: number;
  width: number;
  height: number;
  windowMs: number;
  boardMs: number;
  error?: string;
}

interface RunningGame {
  report: ProbeReport;
  /** Ends the game (the probe asks it to quit) and any helper left over. */
  stop(): Promise<void>;
}

export interface WindowTools {
  game: string;
  probe: string;
}

/** Builds the probe next to the other benchmark output. */
export function buildProbe(source: string, outDir: string): string {
  mkdirSync(outDir, { recursive: true });
  const binary = join(outDir, "board_probe");
  execFileSync("cc", ["-O2", "-Wall", "-Wextra", "-o", binary, source, "-lX11"], { stdio: "inherit" });
  return binary;
}

/** A private X server; its display number is chosen by the server itself. */
async function startXvfb(): Promise<{ display: string; stop(): Promise<void> }> {
  const child = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  const displayFd = child.stdio[3] as NodeJS.ReadableStream;
  const number = await new Promise<string>((done, fail) => {
    let text = "";
    displayFd.on("data", (chunk) => {
      text += String(chunk);
      if (text.includes("\n")) done(text.trim());
    });
    child.once("exit", (code) => fail(new Error(`Xvfb exited with ${code}`)));
    setTimeout(() => fail(new Error("Xvfb did not start")), 15_000);
  });
  return {
    display: `:${number}`,
    stop: () =>
      new Promise((done) => {
        if (child.exitCode !== null) return done();
        child.once("exit", () => done());
        child.kill("SIGTERM");
      }),
  };
}

function profileDirs(root: string): NodeJS.ProcessEnv {
  const dirs = { XDG_CACHE_HOME: join(root, "cache"), XDG_DATA_HOME: join(root, "data"), XDG_CONFIG_HOME: join(root, "config") };
  for (const dir of Object.values(dirs)) mkdirSync(dir, { recursive: true });
  return dirs;
}

async function startGame(tools: WindowTools, display: string, profile: string): Promise<RunningGame> {
  // Xvfb has no accessibility bus; NO_AT_BRIDGE keeps GTK from looking for one.
  const child: ChildProcess = spawn(tools.probe, ["--hold", "--timeout", "90", "--", tools.game], {
    env: { ...process.env, DISPLAY: display, ...profileDirs(profile), NO_AT_BRIDGE: "1" },
    stdio: ["pipe", "pipe", "inherit"],
  });
  const exited = new Promise<void>((done) => child.once("exit", () => done()));
  const lines = createInterface({ input: child.stdout! });
  const first = await new Promise<string>((done, fail) => {
    lines.once("line", done);
    child.once("exit", (code) => fail(new Error(`board probe exited with ${code} before reporting`)));
  });
  const report = JSON.parse(first) as ProbeReport;
  const stop = async () => {
    const helpers = descendants(report.pid).map((pid) => [pid, commandName(pid)] as const);
    child.stdin!.end();
    await exited;
    for (const [pid, name] of helpers) {
      // A helper that outlived its host; the name check keeps a recycled id safe.
      if (name === undefined || commandName(pid) !== name) continue;
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // ended meanwhile
      }
    }
  };
  if (report.error !== undefined) {
    await stop();
    throw new Error(`the game's board did not appear: ${report.error}`);
  }
  return { report, stop };
}

function commandName(pid: number): string | undefined {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return undefined;
  }
}

/** Every process below `root`, from the parent ids in /proc. */
function descendants(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    let stat: string;
    try {
      stat = readFileSync(`/proc/${name}/stat`, "utf8");
    } catch {
      continue;
    }
    // The command name may hold spaces and parentheses; the fields after its
    // last ")" are state, then the parent id.
    const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    const list = children.get(parent) ?? [];
    list.push(Number(name));
    children.set(parent, list);
  }
  const found: number[] = [];
  const queue = [root];
  while (queue.length > 0) {
    for (const child of children.get(queue.shift()!) ?? []) {
      found.push(child);
      queue.push(child);
    }
  }
  return found;
}

interface TreeMemory {
  totalBytes: number;
  byName: Map<string, number>;
  processes: number;
}

/** PSS of the game and all its descendants, from smaps_rollup. */
function treePss(root: number): TreeMemory {
  const memory: TreeMemory = { totalBytes: 0, byName: new Map(), processes: 0 };
  for (const pid of [root, ...descendants(root)]) {
    let rollup: string;
    const name = commandName(pid);
    try {
      rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    } catch {
      continue; // ended meanwhile
    }
    if (name === undefined) continue;
    const kb = /^Pss:\s+(\d+) kB/m.exec(rollup);
    if (!kb) continue;
    const bytes = Number(kb[1]) * 1024;
    memory.totalBytes += bytes;
    memory.byName.set(name, (memory.byName.get(name) ?? 0) + bytes);
    memory.processes++;
  }
  return memory;
}

/**
 * One xdotool run for a whole game: "New Game", then stock clicks and drags
 * of the waste card to the columns and foundations in turn (each press
 * counts as a move; a drop the rules refuse puts the card back).
 */
function playRound(display: string, origin: Point, layout: BoardLayout, round: number): void {
  const at = (point: Point) => ["mousemove", String(origin.x + point.x), String(origin.y + point.y)];
  const targets = [...layout.columns, ...layout.foundations];
  // The game reads the events in order whatever their pace; the pauses only
  // let it draw now and then, as it would between a player's gestures.
  const args: string[] = [...at(layout.newGame), "click", "1", "sleep", "0.1"];
  for (let move = 0; move < movesPerGame; move++) {
    if (move % 2 === 0) {
      args.push(...at(layout.stock), "click", "1", "sleep", "0.02");
      continue;
    }
    const target = targets[(round * movesPerGame + move) % targets.length]!;
    const middle = { x: (layout.waste.x + target.x) / 2, y: (layout.waste.y + target.y) / 2 + 40 };
    args.push(...at(layout.waste), "mousedown", "1", "sleep", "0.01", ...at(middle), "sleep", "0.01");
    args.push(...at(target), "sleep", "0.01", "mouseup", "1", "sleep", "0.02");
  }
  execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: display }, stdio: "inherit" });
}

const mib = (bytes: number) => bytes / (1024 * 1024);

function progress(what: string, since: number): void {
  process.stderr.write(`bench: window: ${what} (${((Date.now() - since) / 1000).toFixed(1)} s)\n`);
}

export async function measureWindow(tools: WindowTools, layout: BoardLayout): Promise<Figure[]> {
  const xvfb = await startXvfb();
  const scratch = mkdtempSync(join(tmpdir(), "bench-window-"));
  const cold: number[] = [];
  const coldWindow: number[] = [];
  const warm: number[] = [];
  const warmWindow: number[] = [];
  const dealt: TreeMemory[] = [];
  const churned: TreeMemory[] = [];
  try {
    let profile = "";
    for (let run = 0; run < coldRuns; run++) {
      profile = join(scratch, `profile-${run}`);
      const since = Date.now();
      const game = await startGame(tools, xvfb.display, profile);
      cold.push(game.report.boardMs);
      coldWindow.push(game.report.windowMs);
      await game.stop();
      progress(`cold start ${run + 1}: board after ${game.report.boardMs.toFixed(0)} ms`, since);
    }
    for (let run = 0; run < warmRuns; run++) {
      const since = Date.now();
      const game = await startGame(tools, xvfb.display, profile);
      try {
        warm.push(game.report.boardMs);
        warmWindow.push(game.report.windowMs);
        await sleep(settleMs);
        dealt.push(treePss(game.report.pid));
        if (run < churnRuns) {
          const origin = { x: game.report.x, y: game.report.y };
          for (let round = 0; round < newGames; round++) playRound(xvfb.display, origin, layout, round);
          await sleep(settleMs);
          churned.push(treePss(game.report.pid));
        }
      } finally {
        await game.stop();
      }
      progress(`warm start ${run + 1}: board after ${game.report.boardMs.toFixed(0)} ms${run < churnRuns ? ", then 50 games" : ""}`, since);
    }
  } finally {
    await xvfb.stop();
    rmSync(scratch, { recursive: true, force: true });
  }

  const startNote = "exec to the first frame showing felt and the dealt cards, under Xvfb";
  const figures: Figure[] = [
    summarise(section, "start-up, cold", "ms", cold, `${startNote}; new empty XDG cache/data/config dirs`),
    summarise(section, "start-up, warm", "ms", warm, "XDG dirs of an earlier start reused"),
    summarise(section, "window mapped, cold", "ms", coldWindow, "exec to the window being viewable"),
    summarise(section, "window mapped, warm", "ms", warmWindow),
  ];
  const processes = dealt[0]?.processes ?? 0;
  figures.push(
    summarise(section, "PSS, board dealt", "MiB", dealt.map((m) => mib(m.totalBytes)), `game + ${processes - 1} web engine processes, ${settleMs / 1000} s after the board appeared`),
  );
  for (const name of dealt[0]?.byName.keys() ?? []) {
    figures.push(summarise(section, `  of which ${name}`, "MiB", dealt.map((m) => mib(m.byName.get(name) ?? 0))));
  }
  figures.push(
    summarise(section, "PSS, after 50 games and 500 moves", "MiB", churned.map((m) => mib(m.totalBytes)), `${newGames} "New Game" presses, each followed by ${movesPerGame / 2} stock clicks and ${movesPerGame / 2} waste-card drags (xdotool)`),
  );
  for (const name of churned[0]?.byName.keys() ?? []) {
    figures.push(summarise(section, `  of which ${name}`, "MiB", churned.map((m) => mib(m.byName.get(name) ?? 0))));
  }
  return figures;
}
