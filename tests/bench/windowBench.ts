// Window figures under a private Xvfb, observed from outside by
// tests/bench/probe/window_probe.c (every program is run unchanged):
// - the game (build/solitaire), the game with its start set up as before in
//   whole or in part (build/host/bench/solitaire-start-variant), a peer
//   (Debian's aisleriot, `sol`, installed here when missing) and a floor
//   (build/host/bench/solitaire-floor: the game's own executable serving a
//   static page of plain boxes laid out like a dealt board, its start set up
//   as before), started in turn, round after round, so that each ratio
//   compares runs made side by side;
// - start-up: exec to the window being mapped, and exec to visually complete
//   (the last frame after which the window's pixels stay still), with the
//   number of distinct frames on the way; for the game also a cold start
//   (new, empty XDG cache/data/config dirs) beside the warm ones;
// - memory: proportional set size of each program and every process under it,
//   once its window is complete, and for the game again after 50 "New Game"
//   presses and 500 moves made with synthetic X input;
// - a strip of the frames of one warm start of the game, the peer and the floor, as PNG files.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { pathToFileURL } from "node:url";
import { median, summarise, type Figure } from "./figures";
import type { BoardLayout, Point } from "./pageBench";
import { startXvfb } from "../support/displays";
import { descendants, processEntry, pssKiB, stillRunning } from "../support/procfs";
import { sleep } from "../support/sleep";

const section = "window";
const coldRuns = Number(process.env.BENCH_COLD_RUNS ?? 3);
/** Rounds of game, peer and floor starts. */
const warmRuns = Number(process.env.BENCH_WARM_RUNS ?? 5);
const churnRuns = Number(process.env.BENCH_CHURN_RUNS ?? 3);
/** How often the probe grabs the window, and how long it must stay still. */
const pollMs = Number(process.env.BENCH_PROBE_POLL_MS ?? 15);
const quietMs = Number(process.env.BENCH_PROBE_QUIET_MS ?? 2500);
const newGames = 50;
const movesPerGame = 10; // 50 × 10 = 500 moves
/** Quiet time after the window is complete (or after the input) before memory is read. */
const settleMs = 2000;

const peerBinary = "/usr/games/sol";

interface ProbeReport {
  pid: number;
  window: number;
  x: number;
  y: number;
  width: number;
  height: number;
  windowMs: number;
  boardMs: number;
  completeMs: number;
  changes: number;
  grabs: number;
  grabMs: number;
  shm: boolean;
  error?: string;
}

interface Running {
  report: ProbeReport;
  /** Ends the program (the probe asks it to quit) and any helper left over. */
  stop(): Promise<void>;
}

export interface WindowTools {
  game: string;
  /** The game's program with parts of its start set up as before (host/bench/start_variant_main.cpp). */
  variant: string;
  floor: string;
  probe: string;
  /** Where the frame strips are written. */
  outDir: string;
}

export interface WindowResults {
  figures: Figure[];
  /** What could not be measured; the other figures stand. */
  failures: string[];
  /** The frame strips written, with their frame counts. */
  strips: string[];
}

/**
 * The game as shipped, the game with its start set up as before in whole or
 * in part (each of the two start-up choices on its own), the peer and the
 * floor. The floor is started as the bare web view was before the game's
 * start was tuned, so that "against the floor" means the same before and after.
 */
type Key = "game" | "before" | "glOnly" | "showOnly" | "unwatched" | "peer" | "floor" | "floorTuned";

interface Program {
  key: Key;
  /** How the rows name it. */
  label: string;
  command: string[];
  /** The probe also checks that the still frame shows a dealt board. */
  expectBoard: boolean;
}

const beforeFlags = ["--engine-gl", "--load-before-show"];

/** Builds the probe next to the other benchmark output. */
export function buildProbe(source: string, outDir: string): string {
  mkdirSync(outDir, { recursive: true });
  const binary = join(outDir, "window_probe");
  execFileSync("cc", ["-O2", "-Wall", "-Wextra", "-o", binary, source, "-lXext", "-lX11", "-lm"], { stdio: "inherit" });
  return binary;
}

/** Debian's Klondike, installed through apt when missing (the bench runs as root). */
function ensurePeer(): void {
  if (existsSync(peerBinary)) return;
  if (process.getuid?.() !== 0) throw new Error(`${peerBinary} is missing; install aisleriot (root needed)`);
  process.stderr.write("bench: window: installing aisleriot, the peer\n");
  const install = () =>
    execFileSync("apt-get", ["install", "-y", "--no-install-recommends", "aisleriot"], {
      env: { ...process.env, DEBIAN_FRONTEND: "noninteractive" },
      stdio: ["ignore", "ignore", "inherit"],
    });
  try {
    install();
  } catch {
    // A machine whose package lists were never fetched.
    execFileSync("apt-get", ["update"], { stdio: ["ignore", "ignore", "inherit"] });
    install();
  }
  if (!existsSync(peerBinary)) throw new Error(`aisleriot installed but ${peerBinary} is missing`);
}

/**
 * A private X server on a display number picked at random from a range that
 * the test suites' servers (which take the first free one) do not reach:
 * servers that pick their own number at the same moment can end up sharing
 * one. A number already taken fails at once and another is tried.
 */
async function startPrivateXvfb(): Promise<{ display: string; stop(): Promise<void> }> {
  for (let attempt = 0; ; attempt++) {
    try {
      return await startXvfb(`:${200 + Math.floor(Math.random() * 800)}`);
    } catch (error) {
      if (attempt === 9) throw new Error(`Xvfb did not start on any of 10 display numbers; the last: ${error instanceof Error ? error.message : String(error)}`);
    }
  }
}

/**
 * The environment of one start: HOME, the XDG dirs and the runtime dir under
 * `profile`, X11 on the private display, and no session bus (a desktop's own
 * bus would hand `sol` over to an aisleriot already open there). Xvfb has no
 * accessibility bus either; NO_AT_BRIDGE keeps GTK from looking for one.
 */
function environment(display: string, profile: string): NodeJS.ProcessEnv {
  const dirs = {
    HOME: join(profile, "home"),
    XDG_CACHE_HOME: join(profile, "cache"),
    XDG_DATA_HOME: join(profile, "data"),
    XDG_CONFIG_HOME: join(profile, "config"),
    XDG_RUNTIME_DIR: join(profile, "runtime"),
  };
  for (const dir of Object.values(dirs)) mkdirSync(dir, { recursive: true, mode: 0o700 });
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    ...dirs,
    DISPLAY: display,
    GDK_BACKEND: "x11",
    NO_AT_BRIDGE: "1",
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(profile, "runtime", "no-bus")}`,
  };
  delete env.WAYLAND_DISPLAY;
  return env;
}

async function start(tools: WindowTools, display: string, program: Program, profile: string, frames?: string): Promise<Running> {
  const args = ["--hold", "--timeout", "90", "--poll", String(pollMs), "--quiet", String(quietMs)];
  if (program.expectBoard) args.push("--expect-board");
  if (frames) args.push("--frames", frames);
  const child: ChildProcess = spawn(tools.probe, [...args, "--", ...program.command], {
    env: environment(display, profile),
    stdio: ["pipe", "pipe", "inherit"],
  });
  const exited = new Promise<void>((done) => child.once("exit", () => done()));
  const lines = createInterface({ input: child.stdout! });
  const first = await new Promise<string>((done, fail) => {
    lines.once("line", done);
    child.once("exit", (code) => fail(new Error(`window probe exited with ${code} before reporting`)));
  });
  const report = JSON.parse(first) as ProbeReport;
  const stop = async () => {
    const helpers = descendants(report.pid);
    child.stdin!.end();
    await exited;
    // A helper that outlived its host; the name check keeps a recycled id safe.
    for (const { pid } of stillRunning(helpers)) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // ended meanwhile
      }
    }
  };
  if (report.error !== undefined) {
    await stop();
    throw new Error(`${program.key}: ${report.error}`);
  }
  return { report, stop };
}

interface TreeMemory {
  totalBytes: number;
  /** The program's own first process alone. */
  rootBytes: number;
  byName: Map<string, number>;
  processes: number;
}

/** PSS of a program and all its descendants, from smaps_rollup. */
function treePss(root: number): TreeMemory {
  const memory: TreeMemory = { totalBytes: 0, rootBytes: 0, byName: new Map(), processes: 0 };
  const self = processEntry(root);
  for (const { pid, name } of self === undefined ? descendants(root) : [self, ...descendants(root)]) {
    let bytes: number;
    try {
      bytes = pssKiB(pid) * 1024;
    } catch {
      continue; // ended meanwhile
    }
    memory.totalBytes += bytes;
    if (pid === root) memory.rootBytes = bytes;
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

interface Image {
  width: number;
  height: number;
  rgb: Buffer;
}

function readPpm(path: string): Image {
  const data = readFileSync(path);
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(data.subarray(0, 64).toString("latin1"));
  if (!header) throw new Error(`${path} is not a binary PPM`);
  const width = Number(header[1]);
  const height = Number(header[2]);
  return { width, height, rgb: data.subarray(header[0].length, header[0].length + width * height * 3) };
}

/** The repository's own PNG writer (scripts/art, plain JavaScript). */
async function pngEncoder(): Promise<(width: number, height: number, rgba: Uint8Array) => Buffer> {
  const module = resolve(import.meta.dirname, "../../scripts/art/png.mjs");
  return ((await import(pathToFileURL(module).href)) as { encodeRgbaPng: (w: number, h: number, rgba: Uint8Array) => Buffer }).encodeRgbaPng;
}

/** The frames in `dir` (as the probe names them), side by side with a 4-px grey gap, as PNG. */
async function writeStrip(dir: string, path: string): Promise<number> {
  const frames = readdirSync(dir)
    .filter((name) => /^\d+-\d+ms\.ppm$/.test(name))
    .sort()
    .map((name) => readPpm(join(dir, name)));
  if (frames.length === 0) throw new Error(`no frames in ${dir}`);
  const gap = 4;
  const width = frames.reduce((sum, frame) => sum + frame.width, 0) + gap * (frames.length + 1);
  const height = Math.max(...frames.map((frame) => frame.height)) + 2 * gap;
  const rgba = new Uint8Array(width * height * 4).fill(0x80);
  let left = gap;
  for (const frame of frames) {
    for (let y = 0; y < frame.height; y++) {
      for (let x = 0; x < frame.width; x++) {
        const from = (y * frame.width + x) * 3;
        const to = ((gap + y) * width + left + x) * 4;
        rgba[to] = frame.rgb[from]!;
        rgba[to + 1] = frame.rgb[from + 1]!;
        rgba[to + 2] = frame.rgb[from + 2]!;
      }
    }
    left += frame.width + gap;
  }
  for (let i = 3; i < rgba.length; i += 4) rgba[i] = 255;
  writeFileSync(path, (await pngEncoder())(width, height, rgba));
  return frames.length;
}

const mib = (bytes: number) => bytes / (1024 * 1024);

function progress(what: string, since: number): void {
  process.stderr.write(`bench: window: ${what} (${((Date.now() - since) / 1000).toFixed(1)} s)\n`);
}

/** Per-round ratios a[i] / b[i] of two series measured side by side. */
const ratios = (a: readonly number[], b: readonly number[]) => a.slice(0, b.length).map((value, i) => value / b[i]!);

interface Startup {
  windowMs: number[];
  completeMs: number[];
  changes: number[];
  pss: TreeMemory[];
}

const emptyStartup = (): Startup => ({ windowMs: [], completeMs: [], changes: [], pss: [] });

function record(into: Startup, report: ProbeReport): void {
  into.windowMs.push(report.windowMs);
  into.completeMs.push(report.completeMs);
  into.changes.push(report.changes);
}

export async function measureWindow(tools: WindowTools, layout: BoardLayout): Promise<WindowResults> {
  const failures: string[] = [];
  const programs: Program[] = [
    { key: "game", label: "game", command: [tools.game], expectBoard: true },
    { key: "before", label: "game, start as before", command: [tools.variant, ...beforeFlags], expectBoard: true },
    { key: "glOnly", label: "game, only GL set-up skipped", command: [tools.variant, "--load-before-show"], expectBoard: true },
    { key: "showOnly", label: "game, only shown before load", command: [tools.variant, "--engine-gl"], expectBoard: true },
    // What the watcher costs: the game as before it ran in a child of the process started.
    { key: "unwatched", label: "game, unwatched", command: [tools.variant, "--unsupervised"], expectBoard: true },
  ];
  try {
    ensurePeer();
    programs.push({ key: "peer", label: "aisleriot", command: [peerBinary, "--variation=klondike"], expectBoard: false });
  } catch (error) {
    failures.push(`window: no peer rows: ${error instanceof Error ? error.message : String(error)}`);
  }
  programs.push({ key: "floor", label: "floor", command: [tools.floor, ...beforeFlags], expectBoard: true });
  // The floor with the game's own start: what the game costs above it is the front end's alone.
  programs.push({ key: "floorTuned", label: "floor, start as the game's", command: [tools.floor], expectBoard: true });
  const program = (key: Key) => programs.find((entry) => entry.key === key);

  const xvfb = await startPrivateXvfb();
  const scratch = mkdtempSync(join(tmpdir(), "bench-window-"));
  const cold = emptyStartup();
  const warm = new Map<Key, Startup>(programs.map((entry) => [entry.key, emptyStartup()]));
  const churned: TreeMemory[] = [];
  const grabMs: number[] = [];
  const strips: string[] = [];
  let shm = true;
  let peerRun = 0;
  // Every program but the peer reuses one profile of its own (warm starts);
  // the peer gets new, empty dirs every time, so no saved game or score differs.
  const profileOf = (key: Key) => (key === "peer" ? join(scratch, `peer-${peerRun++}`) : join(scratch, key));
  try {
    // First starts fill each profile; they are not counted.
    for (const entry of programs) if (entry.key !== "peer") await (await start(tools, xvfb.display, entry, profileOf(entry.key))).stop();

    for (let run = 0; run < warmRuns; run++) {
      // Cold starts take turns with the warm ones, so that neither gets the
      // machine's quieter or busier moments.
      if (run < coldRuns) {
        const since = Date.now();
        const profile = join(scratch, `cold-${run}`);
        const game = await start(tools, xvfb.display, programs[0]!, profile);
        record(cold, game.report);
        await game.stop();
        progress(`cold start ${run + 1}: complete after ${game.report.completeMs.toFixed(0)} ms`, since);
      }
      for (const entry of programs) {
        const since = Date.now();
        const running = await start(tools, xvfb.display, entry, profileOf(entry.key));
        const into = warm.get(entry.key)!;
        let note = "";
        try {
          record(into, running.report);
          if (entry.key === "game") {
            grabMs.push(running.report.grabMs);
            shm &&= running.report.shm;
          }
          // The probe reported after quietMs of stillness.
          await sleep(Math.max(0, settleMs - quietMs));
          into.pss.push(treePss(running.report.pid));
          if (entry.key === "game" && run < churnRuns) {
            const origin = { x: running.report.x, y: running.report.y };
            for (let round = 0; round < newGames; round++) playRound(xvfb.display, origin, layout, round);
            await sleep(settleMs);
            churned.push(treePss(running.report.pid));
            note = ", then 50 games";
          }
        } finally {
          await running.stop();
        }
        progress(`${entry.label} ${run + 1}: complete after ${running.report.completeMs.toFixed(0)} ms${note}`, since);
      }
    }

    // One more warm start of the game, the peer and the floor, its frames kept for the strip.
    mkdirSync(tools.outDir, { recursive: true });
    for (const entry of programs.filter(({ key }) => key === "game" || key === "peer" || key === "floor")) {
      const frames = join(scratch, `frames-${entry.key}`);
      mkdirSync(frames);
      await (await start(tools, xvfb.display, entry, profileOf(entry.key), frames)).stop();
      const path = join(tools.outDir, `startup-strip-${entry.key}.png`);
      const count = await writeStrip(frames, path);
      strips.push(`${path} (${count} frames)`);
    }
  } finally {
    await xvfb.stop();
    rmSync(scratch, { recursive: true, force: true });
  }

  const game = warm.get("game")!;
  const floor = warm.get("floor")!;
  const peer = program("peer") ? warm.get("peer")! : undefined;
  const figures: Figure[] = [];
  const row = (name: string, unit: string, values: readonly number[], note?: string) => {
    if (values.length > 0) figures.push(summarise(section, name, unit, values, note));
  };
  const variants = programs.filter(({ key }) => key === "before" || key === "glOnly" || key === "showOnly" || key === "unwatched");
  const totals = (startup: Startup) => startup.pss.map((m) => mib(m.totalBytes));

  row("visually complete, game cold", "ms", cold.completeMs, `exec to the last frame that changed (${quietMs} ms still after it; grabs every ${pollMs} ms); new empty XDG dirs`);
  row("visually complete, game warm", "ms", game.completeMs, "XDG dirs of an earlier start reused");
  if (cold.completeMs.length > 0 && game.completeMs.length > 0)
    figures.push(summarise(section, "  cold / warm", "×", [median(cold.completeMs) / median(game.completeMs)], "ratio of the medians"));
  row("  game / floor", "×", ratios(game.completeMs, floor.completeMs), "ratio within each round");
  if (peer) row("  game / aisleriot", "×", ratios(game.completeMs, peer.completeMs));
  for (const variant of variants) {
    const other = warm.get(variant.key)!;
    row(`visually complete, ${variant.label}`, "ms", other.completeMs, `\`${variant.command.slice(1).join(" ")}\``);
    row("  game / this", "×", ratios(game.completeMs, other.completeMs));
    row("  this / floor", "×", ratios(other.completeMs, floor.completeMs));
  }
  if (peer) row("visually complete, aisleriot", "ms", peer.completeMs, "`sol --variation=klondike`, new empty HOME and XDG dirs each start");
  row("visually complete, floor", "ms", floor.completeMs, "solitaire-floor: the game's executable serving plain boxes on a board, its start set up as before");
  const floorTuned = warm.get("floorTuned")!;
  row("visually complete, floor, start as the game's", "ms", floorTuned.completeMs, "solitaire-floor without options");
  row("  this / floor", "×", ratios(floorTuned.completeMs, floor.completeMs));
  row("  game / this", "×", ratios(game.completeMs, floorTuned.completeMs), "what the front end adds");

  row("window mapped, game cold", "ms", cold.windowMs, "exec to the program's window being viewable");
  row("window mapped, game warm", "ms", game.windowMs);
  if (peer) row("  game / aisleriot", "×", ratios(game.windowMs, peer.windowMs));
  row("  game / floor", "×", ratios(game.windowMs, floor.windowMs));
  for (const variant of variants) {
    const other = warm.get(variant.key)!;
    row(`window mapped, ${variant.label}`, "ms", other.windowMs);
    row("  game / this", "×", ratios(game.windowMs, other.windowMs));
  }
  if (peer) row("window mapped, aisleriot", "ms", peer.windowMs);
  row("window mapped, floor", "ms", floor.windowMs);
  row("window mapped, floor, start as the game's", "ms", floorTuned.windowMs);

  row("frames to complete, game warm", "count", game.changes, "distinct frames from the window's first to the complete one");
  for (const variant of variants) row(`frames to complete, ${variant.label}`, "count", warm.get(variant.key)!.changes);
  if (peer) row("frames to complete, aisleriot", "count", peer.changes);
  row("frames to complete, floor", "count", floor.changes);
  row("probe: one window grab", "ms", grabMs, `${shm ? "MIT-SHM" : "XGetImage"} grab of the whole window, mean per start`);

  const processes = game.pss[0]?.processes ?? 0;
  const pssNote = `${Math.max(settleMs, quietMs) / 1000} s after visually complete`;
  row("PSS, game, board dealt", "MiB", totals(game), `game + ${processes - 1} web engine processes, ${pssNote}`);
  for (const name of game.pss[0]?.byName.keys() ?? []) {
    row(`  of which ${name}`, "MiB", game.pss.map((m) => mib(m.byName.get(name) ?? 0)));
  }
  row("  of which the watcher", "MiB", game.pss.map((m) => mib(m.rootBytes)), "the process started, which forks the game and waits");
  row("  game / floor", "×", ratios(totals(game), totals(floor)));
  for (const variant of variants) {
    const other = warm.get(variant.key)!;
    row(`PSS, ${variant.label}`, "MiB", totals(other));
    row("  game / this", "×", ratios(totals(game), totals(other)));
  }
  if (peer) {
    row("PSS, aisleriot", "MiB", totals(peer), `its process tree (${peer.pss[0]?.processes ?? 0} processes)`);
    row("  game / aisleriot", "×", ratios(totals(game), totals(peer)));
  }
  row("PSS, floor", "MiB", totals(floor));
  row("PSS, floor, start as the game's", "MiB", totals(floorTuned));
  row("PSS, game, after 50 games and 500 moves", "MiB", churned.map((m) => mib(m.totalBytes)), `${newGames} "New Game" presses, each followed by ${movesPerGame / 2} stock clicks and ${movesPerGame / 2} waste-card drags (xdotool)`);
  for (const name of churned[0]?.byName.keys() ?? []) {
    row(`  of which ${name}`, "MiB", churned.map((m) => mib(m.byName.get(name) ?? 0)));
  }
  row("  after churn / dealt", "×", ratios(churned.map((m) => m.totalBytes), game.pss.map((m) => m.totalBytes)), "same process, before and after");
  return { figures, failures, strips };
}
