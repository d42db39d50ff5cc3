// The page's renderer of solitaire.exe crashing in Chromium: the program
// loads its home page afresh with a new deal, three times within a minute;
// the fourth loss ends it with status 101, told in a message box first.
import { afterAll, beforeAll, expect, test } from "vitest";
import { showsDealtTableau, whiteLedges } from "../webkit/windowPixels";
import { decodePng } from "./pixels";
import { answerMessageBox, chromiumPrefix, startGame, waitForBoard, type Game } from "./program";
import { pageOrigin } from "./relay";

let game: Game;

// The board as the page's script sees it, read through the DevTools session,
// which outlives the renderer.
const dealtCards = () =>
  game.relay.evaluate<number>(`document.querySelectorAll('[data-dropzone="tableau"] > div > *').length`).catch(() => -1);

// The face-up cards of the tableau, left to right.
const faceUpCards = () => game.relay.evaluate<string[]>(`[...document.querySelectorAll('[data-dropzone="tableau"] img')].map((card) => card.alt)`);

async function crashAndReload(): Promise<void> {
  const navigated = game.log().filter((record) => record.kind === "process-failed").length;
  game.relay.crashRenderer();
  await expect.poll(() => game.log().filter((record) => record.kind === "process-failed").length, { timeout: 20_000 }).toBe(navigated + 1);
  await expect.poll(dealtCards, { timeout: 30_000 }).toBe(28);
  // Shown once its faces are in.
  await expect.poll(() => game.relay.evaluate<boolean>(`document.querySelector("[data-board-pending]") === null`)).toBe(true);
}

beforeAll(async () => {
  game = await startGame({ name: "crash", prefix: chromiumPrefix });
  await waitForBoard(game.relay);
});

afterAll(async () => {
  await game?.stop();
});

test("a crashed renderer is reported as such, and the program loads a fresh board", async () => {
  const before = await faceUpCards();
  await crashAndReload();
  const failed = game.log().find((record) => record.kind === "process-failed");
  expect(failed?.values).toMatchObject({ kind: "render-process-exited", reason: "crashed" });
  expect(game.log().filter((record) => record.kind === "navigation-starting").at(-1)?.values.url).toBe(`${pageOrigin}/index.html`);
  // A new deal, not the page that was lost.
  expect(await faceUpCards()).not.toEqual(before);
  const shot = await decodePng(game.relay.browser, await game.relay.screenshot());
  expect(showsDealtTableau(whiteLedges(shot.rgb, shot.width))).toBe(true);
});

test("the fourth crash within a minute ends the program with 101 after telling the player", async () => {
  await crashAndReload();
  await crashAndReload();
  const box = answerMessageBox(chromiumPrefix);
  game.relay.crashRenderer();
  expect(await box).toMatch(/had to stop.*4 times within 60 s/s);
  expect(await game.exited).toBe(101);
  expect(game.standardError()).toMatch(/^solitaire: .*4 times within 60 s/);
}, 180_000);
