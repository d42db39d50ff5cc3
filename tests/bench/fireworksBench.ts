// Times the fireworks `render` with 10 rockets and 500 sparks on an 800 × 850
// canvas (the game window) in headless Chromium: several batches, each
// summarised by its median render.
import { resolve } from "node:path";
import type { Browser } from "playwright-core";
import { bundleForPage } from "../support/pageBundle";
import type { RenderTimings } from "./renderScenario";

export async function measureFireworks(browser: Browser, batches: number, iterations: number): Promise<RenderTimings[]> {
  const code = await bundleForPage(resolve(import.meta.dirname, "renderScenario.ts"), "fireworksBench");
  const page = await browser.newPage({ viewport: { width: 800, height: 850 } });
  try {
    await page.setContent(
      '<!doctype html><html><body style="margin:0"><div id="stage" style="position:fixed;inset:0"></div></body></html>',
    );
    await page.addScriptTag({ content: code });
    const timings: RenderTimings[] = [];
    for (let batch = 0; batch < batches; batch++) {
      timings.push(
        await page.evaluate(
          (count) =>
            (
              window as unknown as {
                fireworksBench: { measureRender(container: HTMLElement, iterations: number): RenderTimings };
              }
            ).fireworksBench.measureRender(document.getElementById("stage")!, count),
          iterations,
        ),
      );
    }
    return timings;
  } finally {
    await page.close();
  }
}
