// solitaire.exe, the real Windows program under Wine, showing its home page
// in a real Chromium through the stand-in runtime's relay: the dealt board as
// drawn, every request of the page answered by the program, and the window
// closing the program cleanly.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { columnCards, foundationTop, recycleButton, stockPile } from "../e2e/boardPage";
import { showsDealtTableau, whiteLedges } from "../webkit/windowPixels";
import { decodePng } from "./pixels";
import { chromiumPrefix, startGame, waitForBoard, type Game } from "./program";
import { pageOrigin } from "./relay";

let game: Game;

beforeAll(async () => {
  game = await startGame({ name: "game", prefix: chromiumPrefix });
  await waitForBoard(game.relay);
});

afterAll(async () => {
  await game?.stop();
});

describe("the home page of solitaire.exe in Chromium", () => {
  test("shows the dealt board: seven columns with one face-up card each, a full stock, empty foundations", async () => {
    const { page } = game.relay;
    for (let c = 0; c < 7; c++) {
      const cards = await columnCards(page, c);
      expect(cards, `column ${c}`).toHaveLength(c + 1);
      expect(cards.slice(0, c).every((card) => card === "▒"), `column ${c} below its top`).toBe(true);
      expect(cards.at(-1), `column ${c} top`).not.toBe("▒");
    }
    expect(await Promise.all([0, 1, 2, 3].map((slot) => foundationTop(page, slot)))).toEqual(["♠", "♥", "♦", "♣"]);
    // The stock shows a card back.
    expect(await stockPile(page).locator("div").count()).toBeGreaterThan(0);
    expect(await recycleButton(page).count()).toBe(0);

    // As drawn: the screenshot is the web view's bounds in device pixels, and
    // its tableau shows seven face-up cards one step lower per column.
    const png = await game.relay.screenshot();
    writeFileSync(join(game.folder, "board.png"), png);
    const shot = await decodePng(game.relay.browser, png);
    expect(shot.width).toBe(game.relay.view?.width);
    expect(showsDealtTableau(whiteLedges(shot.rgb, shot.width))).toBe(true);
  });

  test("lays the page out at 800 × 850 CSS pixels, whatever the window's zoom", async () => {
    const view = game.relay.view!;
    const viewport = await game.relay.page.evaluate(() => ({ width: innerWidth, height: innerHeight, ratio: devicePixelRatio }));
    expect(viewport).toMatchObject({ width: 800, height: 850 });
    expect(viewport.ratio).toBeCloseTo(view.zoom * view.scale, 5);
  });

  test("every request of the page was answered by the program, as WebView2 takes answers", () => {
    expect(game.relay.errors, game.describe()).toEqual([]);
    const answered = game.relay.responses.map((response) => new URL(response.uri).pathname);
    expect(answered[0]).toBe("/index.html");
    expect(answered.some((path) => path.endsWith(".js"))).toBe(true);
    expect(answered.some((path) => path.endsWith(".css"))).toBe(true);
    for (const response of game.relay.responses) {
      expect(response.uri.startsWith(`${pageOrigin}/`), response.uri).toBe(true);
      expect(response.status, response.uri).toBe(200);
    }
    // The program allowed its own home page, saw it commit and load.
    const log = game.log();
    const home = log.find((record) => record.kind === "navigation-starting");
    expect(home?.values).toMatchObject({ url: `${pageOrigin}/index.html`, frame: "0", cancel: "0" });
    expect(log.some((record) => record.kind === "content-loading" && record.values.url === `${pageOrigin}/index.html`)).toBe(true);
    expect(log.some((record) => record.kind === "navigation-completed" && record.values.success === "1" && record.values.status === "200")).toBe(true);
  });

  test("closing the window ends the program with status 0", async () => {
    expect(await game.stop()).toBe(0);
    expect(game.standardError()).toBe("");
  });
});
