// Benchmark: the mean time of one fireworks `render` with 10 rockets and 500
// sparks on an 800 × 850 canvas (the game window) in headless Chromium.
// Run with `make bench`.
import { resolve } from "node:path";
import { build } from "vite";
import { launchBrowser } from "../e2e/harness";
import type { RenderTimings } from "./renderScenario";

const iterations = Number(process.env.FIREWORKS_BENCH_ITERATIONS ?? 500);

async function bundleScenario(): Promise<string> {
  const output = await build({
    configFile: false,
    logLevel: "silent",
    build: {
      write: false,
      minify: true,
      lib: {
        entry: resolve(import.meta.dirname, "renderScenario.ts"),
        formats: ["iife"],
        name: "fireworksBench",
      },
    },
  });
  const results = Array.isArray(output) ? output : [output];
  for (const result of results) {
    if (!("output" in result)) continue;
    for (const chunk of result.output) if (chunk.type === "chunk") return chunk.code;
  }
  throw new Error("the benchmark scenario did not bundle");
}

async function main(): Promise<void> {
  const code = await bundleScenario();
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage({ viewport: { width: 800, height: 850 } });
    await page.setContent(
      '<!doctype html><html><body style="margin:0"><div id="stage" style="position:fixed;inset:0"></div></body></html>',
    );
    await page.addScriptTag({ content: code });
    const timings = await page.evaluate(
      (count) =>
        (
          window as unknown as {
            fireworksBench: { measureRender(container: HTMLElement, iterations: number): RenderTimings };
          }
        ).fireworksBench.measureRender(document.getElementById("stage")!, count),
      iterations,
    );
    const version = browser.version();
    console.log(`fireworks render, 10 rockets + 500 sparks, 800x850 canvas, Chromium ${version}, ${timings.iterations} renders`);
    const ms = (value: number) => `${value.toFixed(3)} ms`;
    console.log(`  render call:            mean ${ms(timings.renderMs)}, median ${ms(timings.renderMedianMs)}`);
    console.log(`  render until painted:   mean ${ms(timings.paintedMs)}, median ${ms(timings.paintedMedianMs)}`);
  } finally {
    await browser.close();
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exit(1);
});
