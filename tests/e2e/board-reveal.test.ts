// The first sight of the game: the home page stays black until the dealt
// board can be drawn whole, then shows it in one step.
import type { Route } from "playwright-core";
import { describe, expect, test } from "vitest";
import { closeBoard, openBoard } from "./boardPage";
import { useBrowserSession } from "./session";

const session = useBrowserSession();

interface Sighting {
  /** What the page drew before the reveal: the home box's background and the game container's visibility. */
  before: { background: string; game: string };
  cards: number;
  faces: number;
  /** Faces whose image had loaded (with its pixels) when the board was shown. */
  facesLoaded: number;
  fonts: string;
  /** The felt and card back, as far as the page had loaded them. */
  backgroundsLoaded: boolean;
  /** Face images the page had asked for by then. */
  facesRequested: number;
}

// Records the page's state at the moment the pending mark goes away.
const watchReveal = () => {
  const record: Partial<Sighting> = {};
  (window as unknown as { sighting: Partial<Sighting> }).sighting = record;
  const seen = new MutationObserver(() => {
    const home = document.querySelector("main > div");
    if (!(home instanceof HTMLElement)) return;
    if (home.hasAttribute("data-board-pending")) return;
    seen.disconnect();
    const faces = [...home.querySelectorAll("img")];
    const loadedUrls = new Set(
      performance.getEntriesByType("resource").map((entry) => new URL(entry.name).pathname),
    );
    Object.assign(record, {
      cards: home.querySelectorAll('[data-dropzone="tableau"] > div > *').length,
      faces: faces.length,
      facesLoaded: faces.filter((image) => image.complete && image.naturalWidth > 0).length,
      fonts: document.fonts.status,
      backgroundsLoaded: loadedUrls.has("/paper.png") && loadedUrls.has("/cards/FDC.png"),
      facesRequested: [...loadedUrls].filter((path) => path.endsWith(".svg")).length,
    });
  });
  seen.observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ["data-board-pending"] });
  // What the last frame before the reveal drew. Frames, not mutations: the
  // last mutation before the reveal may come before the style sheet has
  // arrived, when nothing is drawn yet.
  const look = () => {
    const home = document.querySelector("main > div");
    if (home instanceof HTMLElement && !home.hasAttribute("data-board-pending")) return;
    if (home instanceof HTMLElement) {
      record.before = {
        background: getComputedStyle(home).backgroundColor,
        game: getComputedStyle(document.getElementById("game")!).visibility,
      };
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
};

describe("the board's first appearance", () => {
  test("the page shows plain black until the dealt faces, the felt, the back and the fonts are in, then the whole deal, then preloads the deck", async () => {
    const page = await openBoard(session.browser, session.server.url, {
      prepare: (page) => page.addInitScript(watchReveal),
    });
    const sighting = await page.evaluate(() => (window as unknown as { sighting: Sighting }).sighting);
    expect(sighting.before).toEqual({ background: "rgb(0, 0, 0)", game: "hidden" });
    expect(sighting.cards).toBe(28);
    expect(sighting.faces).toBe(8); // seven column tops and the waste card
    expect(sighting.facesLoaded).toBe(8);
    expect(sighting.fonts).toBe("loaded");
    expect(sighting.backgroundsLoaded).toBe(true);
    // Only the dealt faces hold the board back; the whole deck is preloaded once it is shown.
    expect(sighting.facesRequested).toBe(8);
    await page.waitForFunction(
      () => new Set(performance.getEntriesByType("resource").map((entry) => entry.name).filter((name) => name.endsWith(".svg"))).size === 52,
    );
    // Shown, it looks like the page it replaced: the home page's own backdrop.
    const shown = await page.evaluate(() => {
      const home = document.querySelector("main > div")!;
      return { background: getComputedStyle(home).backgroundImage, game: getComputedStyle(document.getElementById("game")!).visibility };
    });
    expect(shown.game).toBe("visible");
    expect(shown.background).toMatch(/linear-gradient/);
    await closeBoard(page);
  });

  test.each([
    { faces: "never answered", answer: () => {} },
    { faces: "refused", answer: (route: Route) => route.abort() },
  ])("faces that are $faces do not keep the board hidden", async ({ answer }) => {
    const page = await openBoard(session.browser, session.server.url, {
      prepare: (page) => page.route("**/cards/*.svg", answer),
    });
    // openBoard returned, so the board is shown: 28 cards, none of them drawn from an image.
    const loaded = await page.evaluate(() => [...document.querySelectorAll("main img")].filter((image) => (image as HTMLImageElement).naturalWidth > 0).length);
    expect(loaded).toBe(0);
    await closeBoard(page);
  });
});
