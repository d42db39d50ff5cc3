// Where the home page's start goes inside the game's own engine. A
// document-start script (the bundle has no hooks) notes, in ms after the
// navigation's start (the load start):
// - the document's start and its markup parsed;
// - each file the head asks for as it lands (the load event of its link or
//   script: a style sheet has been parsed by then, a module script has run,
//   with the microtasks it queued);
// - the page's entry having run (it queues the game screen's render, the
//   first microtask the page queues), that render with the deal, and the
//   dealt cards in the document;
// - each web font the board uses loaded, and the dealt faces loaded;
// - the first frame the page gets, and the one the reveal waits for after
//   the deal; each wait of the reveal (fonts ready, the faces' and the
//   backgrounds' decodes); the reveal (the pending mark goes); the board's
//   frame reaching its paint, and the next frame, which the engine starts
//   once the board's frame is painted and taken by the host.
// And, read from outside in /proc, the CPU time of the web process's and
// the host's main threads. Then the stretches between those marks, each the
// median of the per-start differences: wall clock and each thread's CPU
// time in it. The window bench sees only the finished window; this shows
// which stretch inside the page moved, e.g. between two builds of the
// automation program given on the command line. They start in turn, round
// after round, so a busy machine slows each alike; with more than one build
// a last table gives each mark's per-round difference from the first build.
//
//   npx jiti tests/bench/startTimeline.ts [AUTOMATION-BINARY ...]
//   BENCH_TIMELINE_ROUNDS (default 6) sets the rounds.
//   BENCH_TIMELINE_JSON=FILE writes every start's marks (wall clock ms),
//   its processes and the threads' samples there, e.g. to line them up with
//   a system-wide `perf record -k CLOCK_REALTIME`.
//   BENCH_TIMELINE_BUSY=1 also lists the stretches longer than 4 ms in which
//   the page's main thread ran no task of its own before the reveal (a
//   message loop, which itself slows the page a little: leave it off when
//   comparing builds).
import { writeFileSync } from "node:fs";
import { Worker } from "node:worker_threads";
import { automationBinary, Game } from "../webkit/game";
import { setup, teardown } from "../webkit/display";
import { startDriver } from "../webkit/webdriver";
import { median } from "./figures";

const rounds = Number(process.env.BENCH_TIMELINE_ROUNDS ?? 6);
const busyProbe = process.env.BENCH_TIMELINE_BUSY === "1";
const jsonPath = process.env.BENCH_TIMELINE_JSON;

/** The marks in the order the page normally reaches them, each with what it is. */
const marks = [
  ["documentStart", "document-start scripts run"],
  ["domParsed", "DOMContentLoaded"],
  ["fontPreloads", "the three preloaded fonts in"],
  ["backLoaded", "card back preload in"],
  ["feltLoaded", "felt preload in"],
  ["styleSheet", "style sheet in and parsed"],
  ["runtimeScript", "runtime chunk run"],
  ["entryRan", "page entry ran (it queues the render)"],
  ["renderStart", "game screen render starts"],
  ["renderEnd", "render and deal done"],
  ["cardsInDocument", "dealt cards in the document"],
  ["pageScript", "page entry's load event"],
  ["firstFrame", "first frame of the page starts"],
  ["dealtFrame", "frame the reveal waits for starts"],
  ["facesLoaded", "dealt faces loaded"],
  ["fontGeist", "Geist loaded"],
  ["fontGeistMono", "Geist Mono loaded"],
  ["fontsReady", "fonts ready, as the reveal sees it"],
  ["facesDecoded", "dealt faces decoded"],
  ["backDecoded", "card back decoded"],
  ["feltDecoded", "felt decoded"],
  ["load", "load event"],
  ["reveal", "pending mark gone"],
  ["boardPaint", "the board's frame paints (first contentful paint)"],
  ["frameAfterBoard", "the next frame starts: the board is on screen"],
] as const;
type Mark = (typeof marks)[number][0];

/** Stretches worth reading as one, from mark to mark. */
const stretches: [Mark, Mark, string][] = [
  ["documentStart", "styleSheet", "head's files in, style sheet parsed"],
  ["styleSheet", "entryRan", "scripts fetched, compiled and run"],
  ["entryRan", "renderEnd", "empty board rendered and dealt"],
  ["renderEnd", "cardsInDocument", "dealt cards rendered"],
  ["cardsInDocument", "dealtFrame", "to the frame after the deal"],
  ["dealtFrame", "reveal", "the reveal's waits from that frame"],
  ["reveal", "boardPaint", "the revealed board's style and layout"],
  ["boardPaint", "frameAfterBoard", "its paint, and the host taking the frame"],
  ["documentStart", "frameAfterBoard", "document start to the board on screen"],
];

// Runs before the page's own scripts; keeps everything in window.__startTimeline.
const watch = `(() => {
  const now = () => performance.now();
  const seen = {};
  const busy = [];
  window.__startTimeline = { seen, busy };
  const note = (name, at = now()) => { if (!(name in seen)) seen[name] = at; };
  note("documentStart");
  const raf = window.requestAnimationFrame.bind(window);
  const path = (url) => { try { return new URL(url, location.href).pathname; } catch { return ""; } };

  document.addEventListener("DOMContentLoaded", () => note("domParsed"));
  addEventListener("load", () => note("load"));

  // Load events of the head's files (they do not bubble; capture sees them).
  let fontsIn = 0;
  document.addEventListener("load", (event) => {
    const element = event.target;
    if (element instanceof HTMLLinkElement) {
      if (element.rel === "stylesheet") note("styleSheet");
      else if (element.as === "font" && ++fontsIn === 3) note("fontPreloads");
      else if (path(element.href) === "/paper.png") note("feltLoaded");
      else if (path(element.href) === "/cards/FDC.png") note("backLoaded");
    } else if (element instanceof HTMLScriptElement) {
      note(/runtime/.test(path(element.src)) ? "runtimeScript" : "pageScript");
    } else if (element instanceof HTMLImageElement && element.closest("#game")) {
      const faces = [...document.querySelectorAll("#game img")];
      if (faces.every((face) => face.complete)) note("facesLoaded");
    }
  }, true);

  // The reveal decodes the backgrounds as the entry starts and the dealt
  // faces once they are drawable; the promises tell when each is done.
  const decode = HTMLImageElement.prototype.decode;
  const faces = [];
  HTMLImageElement.prototype.decode = function () {
    const which = path(this.src);
    const done = decode.call(this);
    const background = { "/paper.png": "feltDecoded", "/cards/FDC.png": "backDecoded" }[which];
    if (background) {
      done.then(() => note(background), () => note(background));
    } else {
      const face = { settled: false };
      faces.push(face);
      const settle = () => {
        face.settled = true;
        const dealt = document.querySelectorAll("#game img").length;
        if (faces.length >= dealt && faces.every((f) => f.settled)) note("facesDecoded");
      };
      done.then(settle, settle);
    }
    return done;
  };

  // The entry's last act is to queue the game screen's render, the first
  // microtask the page queues.
  const queue = window.queueMicrotask.bind(window);
  let rendered = false;
  window.queueMicrotask = (task) => {
    note("entryRan");
    return queue(rendered ? task : () => {
      rendered = true;
      note("renderStart");
      try { task(); } finally { note("renderEnd"); }
    });
  };

  // The page asks for no frame before the reveal's, which follows the deal.
  window.requestAnimationFrame = (callback) => raf((time) => { note("dealtFrame"); callback(time); });
  // fonts.ready as the reveal awaits it, after that frame; read earlier, it
  // may be the promise of a set that has not started loading the board's fonts.
  const ready = Object.getOwnPropertyDescriptor(FontFaceSet.prototype, "ready").get;
  Object.defineProperty(FontFaceSet.prototype, "ready", {
    configurable: true,
    get() {
      const promise = ready.call(this);
      if ("dealtFrame" in seen) promise.then(() => note("fontsReady"));
      return promise;
    },
  });
  // Each family's faces, once the style sheet has declared them; only those
  // the page draws with ever load.
  const families = { "Geist": "fontGeist", "Geist Mono": "fontGeistMono" };
  const watchFonts = () => {
    for (const face of document.fonts) {
      const mark = families[face.family.replace(/"/g, "")];
      if (mark) face.loaded.then(() => note(mark), () => {});
    }
  };
  document.addEventListener("load", (event) => {
    if (event.target instanceof HTMLLinkElement && event.target.rel === "stylesheet") watchFonts();
  }, true);

  raf(() => note("firstFrame"));
  // The held-back page paints nothing contentful, so the first contentful
  // paint is the board's. Its time is taken as that frame's rendering
  // reaches its paint; the next frame's start comes once the paint is done
  // and the host has taken the frame (the engine draws the next only then).
  new PerformanceObserver((entries) => {
    const paint = entries.getEntriesByName("first-contentful-paint")[0];
    if (paint === undefined) return;
    note("boardPaint", paint.startTime);
    raf(() => note("frameAfterBoard"));
  }).observe({ type: "paint", buffered: true });
  new MutationObserver((changes, observer) => {
    if (!("cardsInDocument" in seen) && document.querySelector("#game img")) {
      note("cardsInDocument");
    }
    if (changes.some((change) => change.attributeName === "data-board-pending" && !change.target.hasAttribute("data-board-pending"))) {
      note("reveal");
      observer.disconnect();
    }
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ["data-board-pending"] });

  if (${busyProbe}) {
    // A message loop: a gap between two of its turns is time the thread spent elsewhere.
    const channel = new MessageChannel();
    let last = now();
    channel.port1.onmessage = () => {
      const at = now();
      if (at - last > 4) busy.push([last, at]);
      last = at;
      if (!("reveal" in seen)) channel.port2.postMessage(0);
    };
    channel.port2.postMessage(0);
  }
})();`;

// The threads' CPU time from outside: a worker that finds the game's web
// process and its own (host) process below this one and reads the main
// threads' schedstat (ns on a CPU, ns waiting for one) every quarter of a
// millisecond, with the wall clock, until told to stop.
const samplerSource = `
const { parentPort, workerData } = require("node:worker_threads");
const { readdirSync, readFileSync } = require("node:fs");
const stop = new Int32Array(workerData.stop);
const wanted = { WebKitWebProces: "web", [workerData.host.slice(0, 15)]: "host" };
const wall = () => performance.timeOrigin + performance.now();
function find() {
  const children = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\\d+$/.test(name)) continue;
    let stat;
    try { stat = readFileSync("/proc/" + name + "/stat", "latin1"); } catch { continue; }
    const close = stat.lastIndexOf(")");
    const ppid = Number(stat.slice(close + 2).split(" ")[1]);
    const comm = stat.slice(stat.indexOf("(") + 1, close);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push({ pid: Number(name), comm });
  }
  const found = {};
  const queue = [workerData.root];
  while (queue.length > 0) {
    for (const child of children.get(queue.shift()) ?? []) {
      if (wanted[child.comm] && !found[wanted[child.comm]]) found[wanted[child.comm]] = child.pid;
      queue.push(child.pid);
    }
  }
  return found;
}
const pause = new Int32Array(new SharedArrayBuffer(4));
let pids = {};
while (!(pids.web && pids.host) && Atomics.load(stop, 0) === 0) {
  pids = find();
  Atomics.wait(pause, 0, 0, 1);
}
const samples = { web: [], host: [] };
while (Atomics.load(stop, 0) === 0) {
  for (const [which, pid] of Object.entries(pids)) {
    try {
      const [cpu, waited] = readFileSync("/proc/" + pid + "/task/" + pid + "/schedstat", "latin1").split(" ").map(Number);
      samples[which].push([wall(), cpu / 1e6, waited / 1e6]);
    } catch {}
  }
  Atomics.wait(pause, 0, 0, 0.25);
}
parentPort.postMessage({ ...samples, pids });
`;

/** [wall clock ms, CPU ms, ms waiting for a CPU] of a main thread, in time order. */
type Samples = [number, number, number][];

interface Threads {
  web: Samples;
  host: Samples;
  pids: { web?: number; host?: number };
}

function startSampler(binary: string): () => Promise<Threads> {
  const stop = new SharedArrayBuffer(4);
  const worker = new Worker(samplerSource, { eval: true, workerData: { stop, root: process.pid, host: binary.replace(/^.*\//, "") } });
  const result = new Promise<Threads>((done, fail) => {
    worker.once("message", done);
    worker.once("error", fail);
  });
  return async () => {
    Atomics.store(new Int32Array(stop), 0, 1);
    const threads = await result;
    await worker.terminate();
    return threads;
  };
}

/** A thread's CPU time (or wait, column 2) at wall-clock time `at`, interpolated between samples. */
function cpuAt(samples: Samples, at: number, column: 1 | 2 = 1): number {
  if (samples.length === 0 || at < samples[0]![0] || at > samples[samples.length - 1]![0]) return NaN;
  let low = 0;
  let high = samples.length - 1;
  while (high - low > 1) {
    const middle = (low + high) >> 1;
    if (samples[middle]![0] <= at) low = middle;
    else high = middle;
  }
  const [t0, v0] = [samples[low]![0], samples[low]![column]];
  const [t1, v1] = [samples[high]![0], samples[high]![column]];
  return t1 === t0 ? v0 : v0 + ((v1 - v0) * (at - t0)) / (t1 - t0);
}

interface Run {
  marks: Partial<Record<Mark, number>>;
  busy: [number, number][];
  /** The page's time origin, wall clock ms: marks + origin line up with the samples. */
  origin: number;
  threads: Threads;
}

async function timeline(binary: string): Promise<Run> {
  const driver = await startDriver();
  const stopSampler = startSampler(binary);
  let threads: Threads | undefined;
  try {
    const game = await Game.open(driver, undefined, binary, watch);
    try {
      await game.waitUntil(
        "the frame after the board's",
        `return "frameAfterBoard" in (window.__startTimeline?.seen ?? {});`,
      );
      threads = await stopSampler();
      const { seen, busy, origin } = await game.session.execute<{ seen: Record<string, number>; busy: [number, number][]; origin: number }>(
        "return { ...window.__startTimeline, origin: performance.timeOrigin };",
      );
      return { marks: seen as Run["marks"], busy, origin, threads };
    } finally {
      await game.close();
    }
  } finally {
    if (threads === undefined) await stopSampler().catch(() => undefined);
    await driver.stop();
  }
}

const ms = (value: number) => String(Math.round(value)).padStart(6);

/** Median (min-max) of the values that exist, with how many runs lacked one. */
function summary(values: (number | undefined)[]): string {
  const present = values.filter((value): value is number => value !== undefined && Number.isFinite(value));
  if (present.length === 0) return "     -";
  const missing = values.length - present.length;
  return `${ms(median(present))}  (${Math.round(Math.min(...present))}-${Math.round(Math.max(...present))})${missing > 0 ? `, missing in ${missing}` : ""}`;
}

function report(binary: string, runs: Run[]): void {
  console.log(`${binary}, ${runs.length} starts; ms after the navigation's start, median (min-max):`);
  for (const [mark, what] of marks) {
    console.log(`  ${mark.padEnd(24)}${summary(runs.map((run) => run.marks[mark])).padEnd(28)}${what}`);
  }
  console.log(
    "  stretches, median of each start's difference (min-max): wall clock; the web process's main thread on a CPU,",
    "and waiting for one; the host's main thread (which answers the page's requests) on a CPU:",
  );
  for (const [from, to, what] of stretches) {
    const within = (run: Run, samples: Samples, column: 1 | 2 = 1) =>
      cpuAt(samples, run.origin + (run.marks[to] ?? NaN), column) - cpuAt(samples, run.origin + (run.marks[from] ?? NaN), column);
    const wall = summary(runs.map((run) => (run.marks[to] ?? NaN) - (run.marks[from] ?? NaN)));
    const web = summary(runs.map((run) => within(run, run.threads.web)));
    const waited = summary(runs.map((run) => within(run, run.threads.web, 2)));
    const host = summary(runs.map((run) => within(run, run.threads.host)));
    console.log(`  ${`${from} → ${to}`.padEnd(40)}${what}`);
    console.log(`      wall ${wall.padEnd(20)} web ${web.padEnd(20)} waiting ${waited.padEnd(20)} host ${host}`);
  }
  // The reveal goes once the last of these is in: which one that was, start by
  // start. (Fonts ready is read only after the dealt frame, so it tells
  // nothing here; the table shows how far after that frame it came.)
  const gates: Mark[] = ["dealtFrame", "facesLoaded", "backDecoded", "feltDecoded"];
  const last = new Map<Mark, number>();
  for (const run of runs) {
    const gate = gates.reduce((latest, mark) => ((run.marks[mark] ?? -Infinity) > (run.marks[latest] ?? -Infinity) ? mark : latest));
    last.set(gate, (last.get(gate) ?? 0) + 1);
  }
  console.log(`  the reveal's last wait, in how many starts: ${[...last].map(([mark, count]) => `${mark} ${count}`).join(", ")}`);
  if (busyProbe) {
    console.log("  main thread away from the page's message loop for over 4 ms before the reveal, ms (start-end):");
    for (const [i, run] of runs.entries()) {
      const total = run.busy.reduce((sum, [from, to]) => sum + to - from, 0);
      const list = run.busy.map(([from, to]) => `${Math.round(from)}-${Math.round(to)}`).join(" ");
      console.log(`    start ${i + 1}: ${Math.round(total)} ms in ${run.busy.length}: ${list}`);
    }
  }
}

async function main(): Promise<void> {
  const binaries = process.argv.length > 2 ? process.argv.slice(2) : [automationBinary];
  const runs = new Map<string, Run[]>(binaries.map((binary) => [binary, []]));
  await setup();
  try {
    for (let round = 0; round < rounds; round++) {
      for (const binary of binaries) runs.get(binary)!.push(await timeline(binary));
    }
  } finally {
    await teardown();
  }
  for (const [binary, seen] of runs) report(binary, seen);
  if (jsonPath !== undefined) {
    const starts = [...runs].map(([binary, seen]) => ({
      binary,
      starts: seen.map((run) => ({
        pids: run.threads.pids,
        marks: Object.fromEntries(Object.entries(run.marks).map(([mark, at]) => [mark, run.origin + at])),
        threads: run.threads,
      })),
    }));
    writeFileSync(jsonPath, JSON.stringify(starts));
  }
  const [first, ...others] = binaries;
  for (const other of others) {
    console.log(`${other} less ${first}, per round, ms: median (min-max):`);
    const base = runs.get(first!)!;
    const mine = runs.get(other)!;
    for (const [mark] of marks) {
      const values = mine.map((run, i) => (run.marks[mark] ?? NaN) - (base[i]!.marks[mark] ?? NaN));
      console.log(`  ${mark.padEnd(24)}${summary(values)}`);
    }
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exit(1);
});
