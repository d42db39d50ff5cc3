// The deal the victory tests win and its play: every card straight to the
// foundations through real drags, in any page that shows the board.
import type { Page } from "playwright-core";
import { expect } from "vitest";
import { drawsFor, ranks, slotOf, suits } from "./boardDeals";
import { column, columnCards, dragCard, foundation, foundationTop, stockPile } from "./boardPage";

// Every card in the order it goes up: all aces, then all twos, and so on.
const playOrder = ranks.flatMap((rank) => suits.map((suit) => rank + suit));

// Columns are emptied from the last to the first, each from its top down, so
// every card uncovered is the next one wanted; the stock then turns up the
// eights to kings in the same order. Column c holds deck positions
// c(c+1)/2 … c(c+1)/2 + c with its top card last; the waste shows position 51
// first and the position below it after each stock click.
export const winnableDeal = drawsFor(Array.from({ length: 52 }, (_, p) => playOrder[p < 28 ? 27 - p : 79 - p]!));

async function playToFoundation(page: Page, id: string): Promise<void> {
  await dragCard(page, id, foundation(page, slotOf(id)));
  await expect.poll(() => foundationTop(page, slotOf(id))).toBe(id);
}

/** Plays every card but the last; returns the last card's id, on the waste. */
export async function playAllButLast(page: Page): Promise<string> {
  for (let c = 6; c >= 0; c--) {
    for (;;) {
      const cards = await columnCards(page, c);
      const top = cards.at(-1);
      if (top === undefined) break;
      if (top === "▒") {
        await column(page, c).locator(":scope > div > *").last().click();
        continue;
      }
      await playToFoundation(page, top);
    }
  }
  const stock = playOrder.slice(28);
  for (const [i, id] of stock.entries()) {
    if (i > 0) await stockPile(page).click();
    if (i === stock.length - 1) return id;
    await playToFoundation(page, id);
  }
  throw new Error("unreachable");
}

