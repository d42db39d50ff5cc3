// `make bench`: measures the game and prints one table, every figure the
// median of several runs with min and max, and writes it to build/bench.json.
//
//   npx jiti tests/bench/run.ts        (after `make build`)
//
// Sections: bundle (the bundle tool's summary and bytes by kind), scheme (the
// host's Google Benchmark of the scheme handler), engine (Node), page
// (headless Chromium over build/solitaire-serve), window (build/solitaire,
// Debian's aisleriot and the bench's floor page under Xvfb: start-up, memory,
// frame strips), drag (frame intervals while a card is dragged in the game's own
// engine), fireworks (their frame rate there) and bridge (how soon calls that
// carry huge or unserialisable values, and a small call behind each, settle
// there), all three through solitaire-automation and WebKitWebDriver. Run counts can be lowered through the
// BENCH_* variables read by each section; BENCH_SECTIONS=page,window (a
// comma-separated list of section names) runs only those.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { join, resolve } from "node:path";
import { launchBrowser } from "../e2e/harness";
import { setup as startDisplay, teardown as stopDisplay } from "../webkit/display";
import { measureBundle } from "./bundleFigures";
import { measureBridgeInWebkit } from "./bridgeWebkit";
import { measureDragInWebkit } from "./dragWebkit";
import { measureFireworksInWebkit } from "./fireworksWebkit";
import { formatTable, type Figure } from "./figures";
import { measureLayout, measurePage, type BoardLayout, type PageResults } from "./pageBench";
import { measureScheme } from "./schemeBench";
import { buildProbe, measureWindow, type WindowResults } from "./windowBench";

const root = resolve(import.meta.dirname, "../..");
const paths = {
  out: join(root, "out"),
  game: join(root, "build/solitaire"),
  variant: join(root, "build/host/bench/solitaire-start-variant"),
  floor: join(root, "build/host/bench/solitaire-floor"),
  server: join(root, "build/solitaire-serve"),
  bundleTool: join(root, "build/host/tools/solitaire-bundle"),
  schemeBench: join(root, "build/host/bench/solitaire_bench"),
  engineBench: join(import.meta.dirname, "engineBench.ts"),
  probeSource: join(import.meta.dirname, "probe/window_probe.c"),
  benchDir: join(root, "build/bench"),
  report: join(root, "build/bench.json"),
};

function requireBuilt(): void {
  const missing = [paths.out, paths.game, paths.variant, paths.floor, paths.server, paths.bundleTool, paths.schemeBench].filter((path) => !existsSync(path));
  if (missing.length > 0) throw new Error(`not built: ${missing.join(", ")} (run \`make build\`)`);
}

/** Runs a section, timing it; a section that fails is reported and the rest go on. */
async function section<T>(name: string, failures: string[], measure: () => Promise<T> | T): Promise<T | undefined> {
  const started = Date.now();
  process.stderr.write(`bench: ${name}…\n`);
  try {
    const result = await measure();
    process.stderr.write(`bench: ${name} done in ${((Date.now() - started) / 1000).toFixed(0)} s\n`);
    return result;
  } catch (error) {
    failures.push(`${name}: ${error instanceof Error ? error.message : String(error)}`);
    process.stderr.write(`bench: ${name} FAILED: ${error instanceof Error ? (error.stack ?? error.message) : String(error)}\n`);
    return undefined;
  }
}

function engineFigures(): Figure[] {
  // A process of its own, so that its heap figures start from a quiet heap.
  const output = execFileSync(process.execPath, [join(root, "node_modules/jiti/lib/jiti-cli.mjs"), paths.engineBench], {
    encoding: "utf8",
    stdio: ["ignore", "pipe", "inherit"],
  });
  return JSON.parse(output) as Figure[];
}

const sectionNames = ["bundle", "scheme", "engine", "page", "window", "drag", "fireworks", "bridge"] as const;

/** The sections to run: all, or those named in BENCH_SECTIONS. */
function chosenSections(): Set<string> {
  const listed = (process.env.BENCH_SECTIONS ?? "").split(",").map((name) => name.trim()).filter(Boolean);
  const unknown = listed.filter((name) => !(sectionNames as readonly string[]).includes(name));
  if (unknown.length > 0) throw new Error(`BENCH_SECTIONS: unknown ${unknown.join(", ")} (known: ${sectionNames.join(", ")})`);
  return new Set(listed.length > 0 ? listed : sectionNames);
}

async function main(): Promise<void> {
  requireBuilt();
  const chosen = chosenSections();
  const started = Date.now();
  const loadBefore = loadavg()[0]!;
  const failures: string[] = [];
  const figures: Figure[] = [];
  const add = (list: Figure[] | undefined) => list && figures.push(...list);

  if (chosen.has("bundle")) add(await section("bundle", failures, () => measureBundle(paths.bundleTool, paths.out)));
  if (chosen.has("scheme")) add(await section("scheme handler", failures, () => measureScheme(paths.schemeBench)));
  if (chosen.has("engine")) add(await section("engine", failures, engineFigures));

  let chromium = "";
  // The window section clicks where the board's controls are; the page
  // section reads that, or one navigation does when it is not run.
  let layout: BoardLayout | undefined;
  if (chosen.has("page") || chosen.has("window")) {
    const name = chosen.has("page") ? "page" : "board layout";
    const page: PageResults | undefined = await section(name, failures, async () => {
      const browser = await launchBrowser();
      try {
        chromium = browser.version();
        return chosen.has("page") ? await measurePage(browser) : { figures: [], layout: await measureLayout(browser) };
      } finally {
        await browser.close();
      }
    });
    add(page?.figures);
    layout = page?.layout;
  }

  let windowResults: WindowResults | undefined;
  if (chosen.has("window") && layout) {
    const board = layout;
    windowResults = await section("window", failures, () =>
      measureWindow({ game: paths.game, variant: paths.variant, floor: paths.floor, probe: buildProbe(paths.probeSource, paths.benchDir), outDir: paths.benchDir }, board),
    );
    add(windowResults?.figures);
    failures.push(...(windowResults?.failures ?? []));
  } else if (chosen.has("window")) {
    failures.push("window: skipped, it clicks where the board's controls are and they were not found");
  }

  // Each WebKit section on a virtual X server of its own, as the WebKit test suite has.
  const inWebkit = (measure: () => Promise<Figure[]>) => async () => {
    await startDisplay();
    try {
      return await measure();
    } finally {
      await stopDisplay();
    }
  };
  if (chosen.has("drag")) add(await section("drag in WebKit", failures, inWebkit(() => measureDragInWebkit())));
  if (chosen.has("fireworks")) add(await section("fireworks in WebKit", failures, inWebkit(() => measureFireworksInWebkit())));
  if (chosen.has("bridge")) add(await section("bridge in WebKit", failures, inWebkit(() => measureBridgeInWebkit())));

  const seconds = (Date.now() - started) / 1000;
  const environment = {
    cpus: cpus().length,
    cpuModel: cpus()[0]?.model ?? "",
    loadAverageBefore: loadBefore,
    loadAverageAfter: loadavg()[0]!,
    node: process.version,
    chromium,
    seconds,
  };
  mkdirSync(join(root, "build"), { recursive: true });
  writeFileSync(paths.report, JSON.stringify({ date: new Date().toISOString(), environment, figures, failures }, null, 2) + "\n");

  console.log(formatTable(figures));
  if (windowResults && windowResults.strips.length > 0) console.log(`\nFrames of one warm start each:\n${windowResults.strips.map((strip) => `  ${strip}`).join("\n")}`);
  console.log(
    `\n${environment.cpus} CPUs (${environment.cpuModel}), load average ${loadBefore.toFixed(1)} before / ${environment.loadAverageAfter.toFixed(1)} after, ` +
      `Node ${process.version}, Chromium ${chromium || "?"}; ${seconds.toFixed(0)} s; written to ${paths.report}`,
  );
  if (failures.length > 0) {
    console.log(`\nFAILED:\n${failures.map((failure) => `  ${failure}`).join("\n")}`);
    process.exit(1);
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exit(1);
});
