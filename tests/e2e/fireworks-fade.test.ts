// The fireworks fade only where they drew lately. Run side by side with an
// engine that fades its whole canvas every frame, on the same seed, the
// pixels must match in every frame: rockets, bursts and trails fading out.
import { resolve } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { bundleForPage } from "../support/pageBundle";
import type { FadeComparison } from "./fadeScenario";
import { launchBrowser } from "./harness";

let browser: Browser;
let page: Page;

beforeAll(async () => {
  const code = await bundleForPage(resolve(import.meta.dirname, "fadeScenario.ts"), "fadeScenario");
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 800, height: 850 } });
  await page.setContent('<!doctype html><html><body style="margin:0"><div id="stage" style="position:fixed;inset:0"></div></body></html>');
  await page.addScriptTag({ content: code });
}, 120_000);

afterAll(async () => {
  await browser?.close();
});

describe("the bounded fade", () => {
  // The default opacity, and ones whose trails take many more frames to go.
  test.each([
    { opacity: 0.5, seed: 1 },
    { opacity: 0.5, seed: 2 },
    { opacity: 0.12, seed: 3 },
    { opacity: 0.9, seed: 4 },
  ])("leaves the pixels of a whole-canvas fade at opacity $opacity", async ({ opacity, seed }) => {
    const result = await page.evaluate(
      ([opacity, seed]) =>
        (
          window as unknown as {
            fadeScenario: { compareFades(stage: HTMLElement, opacity: number, frames: number, seed: number): FadeComparison };
          }
        ).fadeScenario.compareFades(document.getElementById("stage")!, opacity, 240, seed),
      [opacity, seed] as const,
    );
    expect(result.firstDifference).toBeNull();
    // Most of the run has fireworks on the canvas: the comparison saw them.
    expect(result.inkedFrames).toBeGreaterThan(result.frames / 2);
  }, 120_000);
});
