// The marks a hint puts on the board, and how long they stay.
import type { Page } from "playwright-core";
import { describe, expect, test } from "vitest";
import { drawsWith, tableauPosition, wastePosition } from "./boardDeals";
import { closeBoard, openBoard, stockPile, toolbarButton } from "./boardPage";
import { useBrowserSession } from "./session";

const session = useBrowserSession();

interface Marks {
  /** Cards with the red border. */
  cards: string[];
  /** Whether the waste slot has its green ring and glow. */
  wasteGlow: boolean;
  /** Zones outlined in red, as "tableau3" or "foundation0". */
  targets: string[];
}

/** Every mark on the board, read from the computed styles. */
function marksOn(page: Page): Promise<Marks> {
  return page.evaluate(() => {
    // An empty hearts slot draws its glyph in the board's red.
    const red = getComputedStyle(document.querySelector('[data-foundation="1"] span') as Element).color;
    const cards = [...document.querySelectorAll("[data-dropzone] img")]
      .map((image) => image.parentElement as HTMLElement)
      .filter((box) => {
        const style = getComputedStyle(box);
        return style.borderTopWidth === "4px" && style.borderTopStyle === "solid" && style.borderTopColor === red;
      })
      .map((box) => (box.querySelector("img") as HTMLImageElement).alt);
    const zones = [...document.querySelectorAll<HTMLElement>('[data-dropzone="tableau"], [data-dropzone="foundation"]')];
    const targets = zones
      .filter((zone) => {
        const style = getComputedStyle(zone);
        return style.outlineWidth === "4px" && style.outlineStyle === "solid" && style.outlineColor === red;
      })
      .map((zone) => `${zone.dataset.dropzone}${zone.dataset.column ?? zone.dataset.foundation}`);
    const waste = getComputedStyle(document.querySelector('[data-dropzone="waste"]') as Element);
    return { cards, wasteGlow: /0px 0px 0px 4px/.test(waste.boxShadow) && /0px 0px 18px/.test(waste.boxShadow), targets };
  });
}

const noMarks: Marks = { cards: [], wasteGlow: false, targets: [] };

const kinds = [
  {
    kind: "a column's card to a foundation",
    // Deck order: A♠ alone in column 0.
    draws: 0.9999999 as number | number[],
    marks: { cards: ["A♠"], wasteGlow: false, targets: ["foundation0"] },
  },
  {
    kind: "the waste card to a foundation",
    // Deck order turned by one: A♠ on the waste, no ace on a column.
    draws: 0,
    marks: { cards: ["A♠"], wasteGlow: true, targets: ["foundation0"] },
  },
  {
    kind: "a column's card to another column",
    draws: drawsWith({
      [tableauPosition(0)]: "9♠",
      [tableauPosition(1)]: "8♥",
      [tableauPosition(2)]: "4♣",
      [tableauPosition(3)]: "4♠",
      [tableauPosition(4)]: "J♣",
      [tableauPosition(5)]: "J♠",
      [tableauPosition(6)]: "3♦",
      [wastePosition()]: "7♦",
    }),
    marks: { cards: ["8♥"], wasteGlow: false, targets: ["tableau0"] },
  },
  {
    kind: "the waste card to a column",
    draws: drawsWith({
      [tableauPosition(0)]: "9♠",
      [tableauPosition(1)]: "5♥",
      [tableauPosition(2)]: "5♦",
      [tableauPosition(3)]: "J♥",
      [tableauPosition(4)]: "J♦",
      [tableauPosition(5)]: "3♣",
      [tableauPosition(6)]: "3♠",
      [wastePosition()]: "8♥",
    }),
    marks: { cards: ["8♥"], wasteGlow: true, targets: ["tableau0"] },
  },
];

async function waitUntilUnmarked(page: Page): Promise<void> {
  await expect.poll(() => marksOn(page), { timeout: 5000, interval: 50 }).toEqual(noMarks);
}

describe("hint marks", () => {
  test.each(kinds)("$kind: the card and its target are marked for 1.5 s", async ({ draws, marks }) => {
    const page = await openBoard(session.browser, session.server.url, { draws });
    expect(await marksOn(page)).toEqual(noMarks);

    const pressed = Date.now();
    await toolbarButton(page, "Hint").click();
    expect(await marksOn(page)).toEqual(marks);
    await waitUntilUnmarked(page);
    expect(Date.now() - pressed).toBeGreaterThanOrEqual(1500);
    expect(Date.now() - pressed).toBeLessThan(4000);
    await closeBoard(page);
  });

  test("a second press shows the new hint at once and restarts the time", async () => {
    const page = await openBoard(session.browser, session.server.url, { draws: 0 });
    const first = Date.now();
    await toolbarButton(page, "Hint").click();
    expect(await marksOn(page)).toEqual({ cards: ["A♠"], wasteGlow: true, targets: ["foundation0"] });

    // A stock click leaves the hint on show; the marks follow what it names.
    await stockPile(page).click();
    expect(await marksOn(page)).toEqual({ cards: [], wasteGlow: false, targets: ["foundation0"] });

    await page.waitForTimeout(Math.max(0, first + 800 - Date.now()));
    const second = Date.now();
    await toolbarButton(page, "Hint").click();
    const next = { cards: ["2♠"], wasteGlow: false, targets: ["tableau4"] };
    expect(await marksOn(page)).toEqual(next);

    // The first press's timer has run out by now and must leave the new hint alone.
    await page.waitForTimeout(Math.max(0, first + 1800 - Date.now()));
    expect(await marksOn(page)).toEqual(next);
    await waitUntilUnmarked(page);
    expect(Date.now() - second).toBeGreaterThanOrEqual(1500);
    await closeBoard(page);
  });

  test("with no move to suggest nothing is marked", async () => {
    // Every top card and the waste card are stuck, and nothing sits on a foundation.
    const draws = drawsWith({
      [tableauPosition(0)]: "9♠",
      [tableauPosition(1)]: "5♥",
      [tableauPosition(2)]: "5♦",
      [tableauPosition(3)]: "J♥",
      [tableauPosition(4)]: "J♦",
      [tableauPosition(5)]: "3♣",
      [tableauPosition(6)]: "3♠",
      [wastePosition()]: "Q♦",
    });
    const page = await openBoard(session.browser, session.server.url, { draws });
    await toolbarButton(page, "Hint").click();
    await page.waitForTimeout(100);
    expect(await marksOn(page)).toEqual(noMarks);
    await closeBoard(page);
  });
});
