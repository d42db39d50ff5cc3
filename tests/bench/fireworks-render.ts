// Benchmark on its own: the mean time of one fireworks `render` with 10
// rockets and 500 sparks on an 800 × 850 canvas (the game window) in headless
// Chromium. `make bench` runs it as part of the whole table.
//   npx jiti tests/bench/fireworks-render.ts
import { launchBrowser } from "../e2e/harness";
import { measureFireworks } from "./fireworksBench";

const iterations = Number(process.env.FIREWORKS_BENCH_ITERATIONS ?? 500);

async function main(): Promise<void> {
  const browser = await launchBrowser();
  try {
    const [timings] = await measureFireworks(browser, 1, iterations);
    if (timings === undefined) throw new Error("no timings");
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
