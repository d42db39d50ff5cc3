// The marks a hint puts on the board, and how long they stay.
import type { Page } from "playwright-core";
import { describe, expect, test } from "vitest";
import { drawsWith, tableauPosition, wastePosition } from "./boardDeals";
import { closeBoard, openBoard, stockPile, toolbarButton } from "./boardPage";
import type { Draws } from "../support/steering";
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

/**
 * The board on a page whose timers run on Playwright's clock, stopped once the
 * board is shown: the hint's 1.5 s pass only when the test moves the clock, so
 * a slow machine cannot make a timer fire early or late relative to the steps.
 */
async function openOnStoppedClock(draws: Draws): Promise<Page> {
  const page = await openBoard(session.browser, session.server.url, { draws, prepare: (page) => page.clock.install() });
  // The page's clock runs on meanwhile: stop it well ahead, past anything the
  // page had pending (it has no hint yet), however slow the machine.
  await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 10_000);
  return page;
}

describe("hint marks", () => {
  test.each(kinds)("$kind: the card and its target are marked for 1.5 s", async ({ draws, marks }) => {
    const page = await openOnStoppedClock(draws);
    expect(await marksOn(page)).toEqual(noMarks);

    await toolbarButton(page, "Hint").click();
    expect(await marksOn(page)).toEqual(marks);
    await page.clock.runFor(1499);
    expect(await marksOn(page)).toEqual(marks);
    await page.clock.runFor(1);
    expect(await marksOn(page)).toEqual(noMarks);
    await closeBoard(page);
  });

  test("a second press shows the new hint at once and restarts the time", async () => {
    const page = await openOnStoppedClock(0);
    await toolbarButton(page, "Hint").click();
    expect(await marksOn(page)).toEqual({ cards: ["A♠"], wasteGlow: true, targets: ["foundation0"] });

    // A stock click leaves the hint on show; the marks follow what it names.
    await stockPile(page).click();
    expect(await marksOn(page)).toEqual({ cards: [], wasteGlow: false, targets: ["foundation0"] });

    await page.clock.runFor(800);
    await toolbarButton(page, "Hint").click();
    const next = { cards: ["2♠"], wasteGlow: false, targets: ["tableau4"] };
    expect(await marksOn(page)).toEqual(next);

    // 1.8 s after the first press: its timer has run out and must leave the new hint alone.
    await page.clock.runFor(1000);
    expect(await marksOn(page)).toEqual(next);
    await page.clock.runFor(499);
    expect(await marksOn(page)).toEqual(next);
    await page.clock.runFor(1);
    expect(await marksOn(page)).toEqual(noMarks);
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
    // A hint would be drawn by the next frame after the click.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    expect(await marksOn(page)).toEqual(noMarks);
    await closeBoard(page);
  });
});
