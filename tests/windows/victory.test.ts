// A whole game of solitaire.exe in Chromium: a steered deal won with pointer
// input through the page, the fireworks and "You Won!", then "New Game".
import { afterAll, beforeAll, expect, test } from "vitest";
import { dragCard, foundation, foundationTop } from "../e2e/boardPage";
import { playAllButLast, winnableDeal } from "../e2e/winningPlay";
import { steeringScript } from "../support/steering";
import { chromiumPrefix, startGame, waitForBoard, type Game } from "./program";
import { Relay } from "./relay";

let game: Game;

beforeAll(async () => {
  const relay = await Relay.start();
  // Before the program's first navigation: its documents start with the steering.
  await relay.page.addInitScript(steeringScript(winnableDeal));
  game = await startGame({ name: "victory", prefix: chromiumPrefix, relay });
  await waitForBoard(relay);
});

afterAll(async () => {
  await game?.stop();
  await game?.relay.close();
});

test("a won game shows the fireworks and \"You Won!\", and New Game deals again", async () => {
  const { page } = game.relay;
  const last = await playAllButLast(page);
  await dragCard(page, last, foundation(page, 3));
  await expect.poll(() => page.locator("h1").textContent()).toBe("You Won!");
  // The fireworks draw on their canvas.
  await page.waitForFunction(
    () => {
      const canvas = document.querySelector("canvas");
      const data = canvas?.getContext("2d")?.getImageData(0, 0, canvas.width, canvas.height).data;
      return data?.some((value, i) => i % 4 === 3 && value > 0) ?? false;
    },
    undefined,
    { timeout: 10_000 },
  );
  expect(await Promise.all([0, 1, 2, 3].map((slot) => foundationTop(page, slot)))).toEqual(["K♠", "K♥", "K♦", "K♣"]);

  // The dialog's New Game: the overlay goes and a fresh deal is on the board.
  await page.locator("div:has(> canvas) + div button").click();
  await expect.poll(() => page.locator("canvas").count()).toBe(0);
  await waitForBoard(game.relay);
  expect(await Promise.all([0, 1, 2, 3].map((slot) => foundationTop(page, slot)))).toEqual(["♠", "♥", "♦", "♣"]);
  expect(game.relay.errors, game.describe()).toEqual([]);
}, 300_000);
