// `make bench`: measures the game and prints one table, every figure the
// median of several runs with min and max, and writes it to build/bench.json.
//
//   npx jiti tests/bench/run.ts        (after `make build`)
//
// Sections: bundle (the bundle tool's summary and bytes by kind), scheme (the
// host's Google Benchmark of the scheme handler), engine (Node), page
// (headless Chromium over build/solitaire-serve), window (build/solitaire
// under Xvfb: start-up and memory). Run counts can be lowered through the
// BENCH_* variables read by each section.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { join, resolve } from "node:path";
import { launchBrowser } from "../e2e/harness";
import { measureBundle } from "./bundleFigures";
import { formatTable, type Figure } from "./figures";
import { measurePage, type PageResults } from "./pageBench";
import { measureScheme } from "./schemeBench";
import { buildProbe, measureWindow } from "./windowBench";

const root = resolve(import.meta.dirname, "../..");
const paths = {
  out: join(root, "out"),
  game: join(root, "build/solitaire"),
  server: join(root, "build/solitaire-serve"),
  bundleTool: join(root, "build/host/tools/solitaire-bundle"),
  schemeBench: join(root, "build/host/bench/solitaire_bench"),
  engineBench: join(import.meta.dirname, "engineBench.ts"),
  probeSource: join(import.meta.dirname, "probe/board_probe.c"),
  benchDir: join(root, "build/bench"),
  report: join(root, "build/bench.json"),
};

function requireBuilt(): void {
  const missing = [paths.out, paths.game, paths.server, paths.bundleTool, paths.schemeBench].filter((path) => !existsSync(path));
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

async function main(): Promise<void> {
  requireBuilt();
  const started = Date.now();
  const loadBefore = loadavg()[0]!;
  const failures: string[] = [];
  const figures: Figure[] = [];
  const add = (list: Figure[] | undefined) => list && figures.push(...list);

  add(await section("bundle", failures, () => measureBundle(paths.bundleTool, paths.out)));
  add(await section("scheme handler", failures, () => measureScheme(paths.schemeBench)));
  add(await section("engine", failures, engineFigures));

  let chromium = "";
  const page: PageResults | undefined = await section("page", failures, async () => {
    const browser = await launchBrowser();
    try {
      chromium = browser.version();
      return await measurePage(browser);
    } finally {
      await browser.close();
    }
  });
  add(page?.figures);

  if (page) {
    add(
      await section("window", failures, () =>
        measureWindow({ game: paths.game, probe: buildProbe(paths.probeSource, paths.benchDir) }, page.layout),
      ),
    );
  } else {
    failures.push("window: skipped, it clicks where the page section found the board's controls");
  }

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
