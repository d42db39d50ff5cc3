// The victory: a deal the test chooses, won through real drags, then the
// fireworks and the "You Won!" dialog over the board, and "New Game" taking
// them away. The tests run in order on one page; each builds on the won game.
import type { Page } from "playwright-core";
import { beforeAll, describe, expect, test } from "vitest";
import { centre, columnCards, dragCard, foundation, foundationTop, openBoard, recycleButton, toolbarButton } from "./boardPage";
import { playAllButLast, winnableDeal } from "./winningPlay";
import { useBrowserSession } from "./session";

// The session starts before the won board below: hooks run in the order they are registered.
const session = useBrowserSession();
let page: Page;

interface Probe {
  randomCalls: number;
  frameRequests: number;
}

/** The winnable deal, shown and taking pointer input, with the probe counting draws and frame requests. */
function openWinnableBoard(): Promise<Page> {
  return openBoard(session.browser, session.server.url, {
    draws: winnableDeal,
    // Deals come from the steered Math.random; counting its calls and the
    // animation-frame requests shows how many deals a click made and whether
    // the display runs.
    prepare: (opened) =>
      opened.addInitScript(() => {
        const probe = { randomCalls: 0, frameRequests: 0 };
        (window as unknown as { victoryProbe: typeof probe }).victoryProbe = probe;
        const steered = Math.random;
        Math.random = () => {
          probe.randomCalls++;
          return steered();
        };
        const request = window.requestAnimationFrame.bind(window);
        window.requestAnimationFrame = (callback) => {
          probe.frameRequests++;
          return request(callback);
        };
      }),
  });
}

const probe = (): Promise<Probe> => page.evaluate(() => ({ ...(window as unknown as { victoryProbe: Probe }).victoryProbe }));

interface Overlay {
  fireworks: { rect: DOMRectJSON; zIndex: string; pointerEvents: string; position: string } | null;
  dialogLayer: { rect: DOMRectJSON; zIndex: string; position: string } | null;
  dialog: DOMRectJSON | null;
  canvas: { width: number; height: number; rect: DOMRectJSON } | null;
  heading: string | null;
}
type DOMRectJSON = { left: number; top: number; right: number; bottom: number; width: number; height: number };

/** The overlay as it stands: the canvas's layer, the next sibling (the dialog layer) and the dialog box. */
function overlay(): Promise<Overlay> {
  return page.evaluate(() => {
    const json = (element: Element) => {
      const { left, top, right, bottom, width, height } = element.getBoundingClientRect();
      return { left, top, right, bottom, width, height };
    };
    const canvas = document.querySelector("canvas");
    const fireworks = canvas?.parentElement ?? null;
    const dialogLayer = fireworks?.nextElementSibling ?? null;
    const dialog = dialogLayer?.firstElementChild ?? null;
    return {
      fireworks: fireworks && {
        rect: json(fireworks),
        zIndex: getComputedStyle(fireworks).zIndex,
        pointerEvents: getComputedStyle(fireworks).pointerEvents,
        position: getComputedStyle(fireworks).position,
      },
      dialogLayer: dialogLayer && {
        rect: json(dialogLayer),
        zIndex: getComputedStyle(dialogLayer).zIndex,
        position: getComputedStyle(dialogLayer).position,
      },
      dialog: dialog && json(dialog),
      canvas: canvas && { width: canvas.width, height: canvas.height, rect: json(canvas) },
      heading: document.querySelector("h1")?.textContent ?? null,
    };
  });
}

/** The sum of the canvas's alpha bytes: zero for an empty canvas. */
function canvasInk(): Promise<number> {
  return page.evaluate(() => {
    const canvas = document.querySelector("canvas")!;
    const data = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height).data;
    let ink = 0;
    for (let i = 3; i < data.length; i += 4) ink += data[i]!;
    return ink;
  });
}

const foundationTops = () => Promise.all([0, 1, 2, 3].map((slot) => foundationTop(page, slot)));
const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));
/** Waits for `count` animation frames of the page, through its own (counted) requestAnimationFrame. */
const frames = (count: number) =>
  page.evaluate(
    (count) =>
      new Promise<void>((done) => {
        let left = count;
        const step = () => (--left === 0 ? done() : requestAnimationFrame(step));
        requestAnimationFrame(step);
      }),
    count,
  );

beforeAll(async () => {
  page = await openWinnableBoard();
});

describe("victory", () => {
  test("placing the last card shows the fireworks layer and the dialog layer at once", async () => {
    const last = await playAllButLast(page);
    expect(last).toBe("K♣");
    expect(await foundationTops()).toEqual(["K♠", "K♥", "K♦", "Q♣"]);
    expect((await overlay()).fireworks).toBeNull();

    await dragCard(page, last, foundation(page, 3));
    const shown = await overlay();
    expect(shown.fireworks).toMatchObject({ zIndex: "40", pointerEvents: "none", position: "fixed" });
    expect(shown.dialogLayer).toMatchObject({ zIndex: "50", position: "fixed" });
    expect(shown.heading).toBe("You Won!");
    // The board stays in place under the overlay.
    expect(await foundationTops()).toEqual(["K♠", "K♥", "K♦", "K♣"]);
    await expect(page.getByRole("button", { name: "New Game", exact: true }).count()).resolves.toBe(2);
  }, 240_000);

  test("the canvas fills the viewport and its pixels change while the display runs", async () => {
    const { canvas, fireworks } = await overlay();
    expect(canvas).toMatchObject({ width: 800, height: 850 });
    expect(canvas!.rect).toMatchObject({ left: 0, top: 0, width: 800, height: 850 });
    expect(fireworks!.rect).toMatchObject({ left: 0, top: 0, width: 800, height: 850 });
    // The first rocket leaves after a third to two thirds of a second.
    await page.waitForFunction(
      () => {
        const canvas = document.querySelector("canvas")!;
        const data = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height).data;
        return data.some((value, i) => i % 4 === 3 && value > 0);
      },
      undefined,
      { timeout: 5_000 },
    );
    const samples: number[] = [];
    for (let i = 0; i < 4; i++) {
      samples.push(await canvasInk());
      await pause(150);
    }
    expect(new Set(samples).size).toBeGreaterThan(1);
  });

  test("the dialog is centred in a wide window and lifted 200 px in a narrow one", async () => {
    const layouts = [
      { width: 1000, height: 850, centreY: 425, layerBottom: 850 },
      { width: 700, height: 850, centreY: 225, layerBottom: 650 },
    ];
    for (const { width, height, centreY, layerBottom } of layouts) {
      await page.setViewportSize({ width, height });
      // The canvas follows 100 ms after the last size change.
      await page.waitForFunction((w) => document.querySelector("canvas")?.width === w, width, { timeout: 2_000 });
      const { dialog, dialogLayer, canvas } = await overlay();
      expect(canvas).toMatchObject({ width, height });
      expect(dialog!.left + dialog!.width / 2).toBeCloseTo(width / 2, 0);
      expect(dialog!.top + dialog!.height / 2).toBeCloseTo(centreY, 0);
      expect(dialogLayer!.rect.bottom).toBeCloseTo(layerBottom, 0);
    }
    // Below the lifted layer the board takes the pointer again.
    const hit = await page.evaluate(() => {
      const layer = document.querySelector("canvas")!.parentElement!.nextElementSibling!;
      return layer.contains(document.elementFromPoint(350, 750));
    });
    expect(hit).toBe(false);
    await page.setViewportSize({ width: 800, height: 850 });
    await page.waitForFunction(() => document.querySelector("canvas")?.width === 800, undefined, { timeout: 2_000 });
  });

  test("clicks on the dialog layer outside its button do nothing, even over the toolbar", async () => {
    const before = await probe();
    const heading = await centre(page.getByRole("heading", { name: "You Won!" }));
    // The toolbar's button comes first in the document, the dialog's after it.
    const toolbarNewGame = await centre(toolbarButton(page, "New Game").first());
    for (const at of [{ x: 20, y: 20 }, heading, toolbarNewGame, { x: 780, y: 830 }]) {
      await page.mouse.click(at.x, at.y);
    }
    const after = await probe();
    expect(await foundationTops()).toEqual(["K♠", "K♥", "K♦", "K♣"]);
    expect((await overlay()).heading).toBe("You Won!");
    // The display runs on after the clicks. Whether a frame falls between
    // the clicks themselves depends on the machine's load, so the test waits
    // for the display's next request instead of counting during them.
    await page.waitForFunction(
      (count) => (window as unknown as { victoryProbe: Probe }).victoryProbe.frameRequests > count,
      Math.max(before.frameRequests, after.frameRequests),
      { timeout: 10_000 },
    );
  });

  test("the stock's recycle button stays above the overlay and takes the click", async () => {
    const button = recycleButton(page);
    const at = await centre(button);
    const onTop = await page.evaluate(
      ({ x, y }) => document.elementFromPoint(x, y)?.closest("button")?.textContent ?? null,
      at,
    );
    expect(onTop).toBe("↺");
    await page.mouse.click(at.x, at.y);
    // Recycling an empty stock moves the stock index off 0, which hides the button.
    await expect(button.count()).resolves.toBe(0);
    expect((await overlay()).heading).toBe("You Won!");
  });

  test("New Game deals exactly once and both layers leave with the display stopped", async () => {
    await page.evaluate(() => {
      const probe = (window as unknown as { victoryProbe: Probe }).victoryProbe;
      const record = window as unknown as { drawsAroundClick: number[] };
      record.drawsAroundClick = [];
      window.addEventListener("click", () => record.drawsAroundClick.push(probe.randomCalls), true);
      window.addEventListener("click", () => record.drawsAroundClick.push(probe.randomCalls));
    });
    const button = page.locator("div:has(> canvas) + div button");
    await button.click();
    const [start, end] = await page.evaluate(() => (window as unknown as { drawsAroundClick: number[] }).drawsAroundClick);
    // One shuffle of 52 cards draws 51 numbers.
    expect(end! - start!).toBe(51);

    const gone = await overlay();
    expect(gone).toMatchObject({ fireworks: null, dialogLayer: null, canvas: null, heading: null });
    expect(await foundationTops()).toEqual(["♠", "♥", "♦", "♣"]);
    const tableau = await Promise.all([0, 1, 2, 3, 4, 5, 6].map((c) => columnCards(page, c)));
    expect(tableau.map((cards) => cards.length)).toEqual([1, 2, 3, 4, 5, 6, 7]);

    // The engine asks for no more frames once it is stopped: over the next
    // frames the only requests are the test's own, one a frame. Counted in
    // frames, not milliseconds, so a loaded machine that draws few frames
    // cannot hide requests the engine would make in them.
    await frames(2);
    const settled = await probe();
    await frames(10);
    expect((await probe()).frameRequests).toBe(settled.frameRequests + 10);
  });
});
