// A whole game, won through real clicks and drags on a deal built for it.
import { expect, test } from "vitest";
import { drawsWith, ranks, slotOf, suits, tableauPosition, wastePosition } from "./boardDeals";
import {
  closeBoard,
  column,
  columnCards,
  dragCard,
  foundation,
  foundationTop,
  openBoard,
  recycleButton,
  stockPile,
  toolbarButton,
  wasteCardId,
  wasteSlot,
} from "./boardPage";
import { useBrowserSession } from "./session";

const session = useBrowserSession();

// Cards in the order the foundations take them: every ace, then every two…
const byRank = (from: number, to: number) => ranks.slice(from, to).flatMap((rank) => suits.map((suit) => rank + suit));

// The stock holds the 24 cards from A to 6, turned in playing order; the
// columns hold 7 to K, dealt in layers from the top down, so each column is
// in playing order from its top card to its bottom card.
const stockOrder = byRank(0, 6);
const tableauOrder = byRank(6, 13);
const tableauHome: { id: string; column: number }[] = [];

function winnableDeal(): number[] {
  const pins: Record<number, string> = {};
  stockOrder.forEach((id, turned) => (pins[wastePosition(turned)] = id));
  let next = 0;
  for (let depth = 0; depth < 7; depth++) {
    for (let c = depth; c < 7; c++) {
      const id = tableauOrder[next++] as string;
      pins[tableauPosition(c, depth)] = id;
      tableauHome.push({ id, column: c });
    }
  }
  tableauHome.sort((a, b) => tableauOrder.indexOf(a.id) - tableauOrder.indexOf(b.id));
  return drawsWith(pins);
}

test("a deal is played out to thirteen cards on every foundation", { timeout: 240_000 }, async () => {
  const page = await openBoard(session.browser, session.server.url, { draws: winnableDeal() });

  for (const [i, id] of stockOrder.entries()) {
    expect(await wasteCardId(page)).toBe(id);
    await dragCard(page, id, foundation(page, slotOf(id)));
    // The card played from the top of the pass leaves the waste empty until the next click.
    expect(await wasteCardId(page)).toBeNull();
    if (i < stockOrder.length - 1) await stockPile(page).click();
  }
  // The last stock card is gone: a bare green pile, and the recycle button stays.
  expect(await stockPile(page).locator("div").count()).toBe(0);
  expect(await recycleButton(page).count()).toBe(1);

  for (const { id, column: c } of tableauHome) {
    await dragCard(page, id, foundation(page, slotOf(id)));
    const left = await columnCards(page, c);
    expect(left).not.toContain(id);
    if (left.length > 0) {
      expect(left.at(-1)).toBe("▒");
      await column(page, c).locator(":scope > div > div").last().click({ position: { x: 20, y: 6 } });
    }
  }

  expect(await Promise.all([0, 1, 2, 3].map((i) => foundationTop(page, i)))).toEqual(["K♠", "K♥", "K♦", "K♣"]);
  for (let c = 0; c < 7; c++) expect(await columnCards(page, c)).toEqual([]);
  expect(await wasteSlot(page).locator("img").count()).toBe(0);

  // The win brings the overlay; its New Game deals again and takes it away.
  const overlay = page.getByRole("heading", { name: "You Won!" });
  await expect.poll(() => overlay.count()).toBe(1);
  await page.getByRole("button", { name: "New Game" }).last().click();
  await expect.poll(() => overlay.count()).toBe(0);
  expect(await Promise.all([0, 1, 2, 3].map((i) => foundationTop(page, i)))).toEqual(["♠", "♥", "♦", "♣"]);
  expect((await columnCards(page, 6)).length).toBe(7);
  expect(await toolbarButton(page, "New Game").count()).toBe(1);
  await closeBoard(page);
});
