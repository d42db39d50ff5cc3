// The stock, the waste and the recycle button under real clicks and drags.
import type { Page } from "playwright-core";
import { describe, expect, test } from "vitest";
import {
  centre,
  closeBoard,
  columnCards,
  foundationTop,
  grabPoint,
  openBoard,
  press,
  recycleButton,
  stockPile,
  wasteCardId,
  wasteSlot,
} from "./boardPage";
import { useBrowserSession } from "./session";

const session = useBrowserSession();

// In deck order the stock runs 3♦ (index 0) … K♣ (index 23).
const deckOrder = 0.9999999;

async function clickStock(page: Page, times: number) {
  for (let i = 0; i < times; i++) await stockPile(page).click();
}

describe("stock and waste", () => {
  test("clicks turn the stock down to its first card, where the recycle button appears", async () => {
    const page = await openBoard(session.browser, session.server.url, { draws: deckOrder });
    expect(await wasteCardId(page)).toBe("K♣");
    expect(await recycleButton(page).count()).toBe(0);

    await clickStock(page, 1);
    expect(await wasteCardId(page)).toBe("Q♣");
    expect(await recycleButton(page).count()).toBe(0);

    await clickStock(page, 22);
    expect(await wasteCardId(page)).toBe("3♦");
    expect(await recycleButton(page).count()).toBe(1);
    // At the first card a click changes nothing that shows.
    await clickStock(page, 1);
    expect(await wasteCardId(page)).toBe("3♦");
    expect(await stockPile(page).locator("div").count()).toBe(1);

    await recycleButton(page).click();
    expect(await wasteCardId(page)).toBe("K♣");
    expect(await recycleButton(page).count()).toBe(0);
    await closeBoard(page);
  });

  test("a waste card let go over the recycle button recycles the stock and moves nowhere", async () => {
    const page = await openBoard(session.browser, session.server.url, { draws: deckOrder });
    await clickStock(page, 23);
    const before = await Promise.all([0, 1, 2, 3, 4, 5, 6].map((c) => columnCards(page, c)));

    await press(page, await grabPoint(wasteSlot(page).locator("img").locator("..")));
    const target = await centre(recycleButton(page));
    await page.mouse.move(target.x, target.y, { steps: 4 });
    // While its card is away the waste shows the dashed placeholder, not the card before it.
    expect(await wasteCardId(page)).toBeNull();
    expect(await wasteSlot(page).locator("div").count()).toBe(1);
    await page.mouse.up();

    expect(await wasteCardId(page)).toBe("K♣");
    expect(await recycleButton(page).count()).toBe(0);
    expect(await Promise.all([0, 1, 2, 3, 4, 5, 6].map((c) => columnCards(page, c)))).toEqual(before);
    expect(await Promise.all([0, 1, 2, 3].map((i) => foundationTop(page, i)))).toEqual(["♠", "♥", "♦", "♣"]);
    await closeBoard(page);
  });
});
