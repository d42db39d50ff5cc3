// The board's geometry at the card-metric breakpoints, and the deal as drawn.
import type { Page } from "playwright-core";
import { describe, expect, test } from "vitest";
import { closeBoard, column, columnCards, foundation, foundationTop, openBoard, recycleButton, stockPile, wasteCardId, wasteSlot } from "./boardPage";
import { useBrowserSession } from "./session";

const session = useBrowserSession();

interface Geometry {
  card: { width: number; height: number };
  columnLefts: number[];
  grid: { left: number; right: number; width: number; columnGap: string };
  frame: { width: number; height: number };
  stock: { right: number; top: number };
  waste: { left: number; right: number };
  recycleSlot: { left: number };
  toolbar: { left: number; right: number; bottom: number };
  lastButtonRight: number;
}

function measure(page: Page): Promise<Geometry> {
  return page.evaluate(() => {
    const rect = (element: Element | null | undefined) => {
      if (!element) throw new Error("missing element");
      return element.getBoundingClientRect();
    };
    const columns = [...document.querySelectorAll('[data-dropzone="tableau"]')];
    const grid = columns[0]?.parentElement as HTMLElement;
    const frame = grid.parentElement?.parentElement as HTMLElement;
    const waste = document.querySelector('[data-dropzone="waste"]') as HTMLElement;
    const card = rect(waste.firstElementChild);
    const toolbar = grid.firstElementChild as HTMLElement;
    return {
      card: { width: card.width, height: card.height },
      columnLefts: columns.map((c) => rect(c).left),
      grid: { left: rect(grid).left, right: rect(grid).right, width: rect(grid).width, columnGap: getComputedStyle(grid).columnGap },
      frame: { width: rect(frame).width, height: rect(frame).height },
      stock: { right: rect(waste.previousElementSibling).right, top: rect(waste.previousElementSibling).top },
      waste: { left: rect(waste).left, right: rect(waste).right },
      recycleSlot: { left: rect(waste.nextElementSibling).left },
      toolbar: { left: rect(toolbar).left, right: rect(toolbar).right, bottom: rect(toolbar).bottom },
      lastButtonRight: rect(toolbar.lastElementChild).right,
    };
  });
}

describe("board geometry", () => {
  test.each([
    // width, card, grid, frame: the gaps and paddings stop growing at 768 px.
    { viewport: 800, card: [84, 120], grid: 7 * 84 + 6 * 16, frame: 774 },
    { viewport: 1024, card: [96, 136], grid: 7 * 96 + 6 * 16, frame: 7 * 96 + 6 * 16 + 2 * 24 + 2 * 16 + 2 * 5 },
    { viewport: 700, card: [72, 104], grid: 7 * 72 + 6 * 12, frame: 7 * 72 + 6 * 12 + 2 * 16 + 2 * 8 + 2 * 5 },
  ])("at $viewport px the cards are $card and the frame $frame px wide", async ({ viewport, card, grid, frame }) => {
    const page = await openBoard(session.browser, session.server.url, { width: viewport, draws: 0.9999999 });
    const g = await measure(page);
    expect([g.card.width, g.card.height]).toEqual(card);
    expect(g.grid.width).toBeCloseTo(grid, 1);
    expect(g.frame.width).toBeCloseTo(frame, 1);
    expect(g.frame.height).toBeGreaterThanOrEqual(800);
    // Row 1 holds the toolbar alone, from grid column 4 and flush right.
    expect(g.toolbar.left).toBeCloseTo(g.columnLefts[3] as number, 1);
    expect(g.lastButtonRight).toBeCloseTo(g.grid.right, 1);
    expect(g.stock.top).toBeGreaterThan(g.toolbar.bottom);
    // From 640 px the stock group lines up with grid columns 1 to 3.
    expect(g.waste.left).toBeCloseTo(g.columnLefts[1] as number, 1);
    expect(g.recycleSlot.left).toBeCloseTo(g.columnLefts[2] as number, 1);
    await closeBoard(page);
  });

  test("below 640 px the stock group closes up while the columns keep a 4 px gap", async () => {
    const page = await openBoard(session.browser, session.server.url, { width: 500, draws: 0.9999999 });
    const g = await measure(page);
    expect([g.card.width, g.card.height]).toEqual([50, 72]);
    expect(g.waste.left).toBeCloseTo(g.stock.right, 1);
    expect(g.recycleSlot.left).toBeCloseTo(g.waste.right, 1);
    expect(g.grid.columnGap).toBe("4px");
    // The toolbar widens all seven tracks equally; each pile keeps its card width.
    const track = (g.grid.width - 6 * 4) / 7;
    expect(track).toBeGreaterThan(50);
    expect((g.columnLefts[1] as number) - (g.columnLefts[0] as number)).toBeCloseTo(track + 4, 1);
    expect(g.lastButtonRight).toBeCloseTo(g.grid.right, 1);
    expect(g.frame.height).toBeGreaterThanOrEqual(600);
    await closeBoard(page);
  });
});

describe("the deal as drawn", () => {
  test("draws just below 1 lay out the deck in order with K♣ on the waste", async () => {
    const page = await openBoard(session.browser, session.server.url, { draws: 0.9999999 });
    expect(await columnCards(page, 0)).toEqual(["A♠"]);
    expect(await columnCards(page, 1)).toEqual(["▒", "3♠"]);
    expect(await columnCards(page, 6)).toEqual(["▒", "▒", "▒", "▒", "▒", "▒", "2♦"]);
    expect(await wasteCardId(page)).toBe("K♣");
    // Empty slots show their suits, red or blue; the stock shows its back.
    expect(await Promise.all([0, 1, 2, 3].map((i) => foundationTop(page, i)))).toEqual(["♠", "♥", "♦", "♣"]);
    const colours = await Promise.all(
      [0, 1].map((i) => foundation(page, i).locator("span").evaluate((glyph) => getComputedStyle(glyph).color)),
    );
    expect(colours[0]).not.toBe(colours[1]);
    expect(await stockPile(page).locator("div").count()).toBe(1);
    await expect.poll(() => recycleButton(page).count()).toBe(0);
    await closeBoard(page);
  });

  test("draws of 0 turn the deck by one and show A♠ on the waste", async () => {
    const page = await openBoard(session.browser, session.server.url, { draws: 0 });
    expect(await columnCards(page, 0)).toEqual(["2♠"]);
    expect(await wasteCardId(page)).toBe("A♠");
    await closeBoard(page);
  });

  test("a face that cannot load shows the card's id in its place", async () => {
    const page = await openBoard(session.browser, session.server.url, {
      draws: 0.9999999,
      prepare: (page) => page.route("**/cards/AS.svg", (route) => route.abort()),
    });
    const textColour = (id: string) =>
      page.locator(`[data-dropzone] img[alt="${id}"]`).evaluate((image) => getComputedStyle(image).color);
    await expect.poll(() => textColour("A♠")).toBe("rgb(255, 255, 255)");
    expect(await textColour("3♠")).toBe("rgba(0, 0, 0, 0)");
    await closeBoard(page);
  });

  test("the delivered document holds the empty game container only", async () => {
    const html = await (await fetch(`${session.server.url}/`)).text();
    expect(html).toMatch(/<div id="game"[^>]*><\/div>/);
    expect(html).not.toContain("data-dropzone");
    // Every face is fetched once the screen mounts, not only the eight on show.
    const context = await session.browser.newContext({ viewport: { width: 800, height: 850 } });
    const faces = new Set<string>();
    context.on("request", (request) => {
      const path = new URL(request.url()).pathname;
      if (/^\/cards\/.+\.svg$/.test(path)) faces.add(path);
    });
    const page = await context.newPage();
    await page.goto(`${session.server.url}/`);
    await page.waitForFunction(() => document.querySelectorAll('[data-dropzone="tableau"] > div > *').length === 28);
    await expect.poll(() => faces.size).toBe(52);
    expect(await page.locator("#game [data-dropzone]").count()).toBe(7 + 4 + 1);
    expect(await wasteSlot(page).count()).toBe(1);
    expect(await column(page, 6).count()).toBe(1);
    await closeBoard(page);
  });
});
