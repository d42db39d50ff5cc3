// Driving the game board in a real page: opening it on a chosen deal, reading
// what the piles show, and real pointer input through page.mouse.
import type { Browser, Locator, Page } from "playwright-core";
import { steeringScript, type Draws } from "../support/steering";

export interface Point {
  x: number;
  y: number;
}

export interface BoardOptions {
  /** Values Math.random returns, in order (then the real generator), or one value for every draw. A new deal gets the same values again. */
  draws?: Draws;
  width?: number;
  height?: number;
  /** Runs before the page loads, e.g. to set up request routes. */
  prepare?: (page: Page) => Promise<unknown>;
}

/** The home page with its deal drawn. */
export async function openBoard(browser: Browser, url: string, options: BoardOptions = {}): Promise<Page> {
  const { draws, width = 800, height = 850, prepare } = options;
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  if (draws !== undefined) {
    await page.addInitScript(steeringScript(draws));
  }
  await prepare?.(page);
  await page.goto(`${url}/`);
  await page.waitForFunction(() => document.querySelectorAll('[data-dropzone="tableau"] > div > *').length === 28);
  // The board takes pointer input once it is shown.
  await page.waitForFunction(() => document.querySelector("[data-board-pending]") === null);
  return page;
}

export async function closeBoard(page: Page): Promise<void> {
  await page.context().close();
}

export const column = (page: Page, index: number) => page.locator(`[data-dropzone="tableau"][data-column="${index}"]`);
export const foundation = (page: Page, index: number) =>
  page.locator(`[data-dropzone="foundation"][data-foundation="${index}"]`);
export const wasteSlot = (page: Page) => page.locator('[data-dropzone="waste"]');
export const stockPile = (page: Page) => wasteSlot(page).locator("xpath=preceding-sibling::div[1]");
export const recycleButton = (page: Page) => page.getByRole("button", { name: "↺" });
export const toolbarButton = (page: Page, name: "Undo" | "Hint" | "New Game") =>
  page.locator("button", { hasText: new RegExp(`^${name}$`, "i") });

/** The box of a card lying face up in a column or on the waste. */
export const cardBox = (page: Page, id: string) =>
  page
    .locator(`[data-dropzone="tableau"] img[alt="${id}"], [data-dropzone="waste"] img[alt="${id}"]`)
    .locator("..");

/** A column's cards bottom to top: the id of a face-up card, "▒" for a back. */
export function columnCards(page: Page, index: number): Promise<string[]> {
  return column(page, index).evaluate((zone) =>
    [...(zone.firstElementChild?.children ?? [])].map((entry) => entry.querySelector("img")?.alt ?? "▒"),
  );
}

/** The top card of a slot, or its suit glyph when empty. */
export function foundationTop(page: Page, index: number): Promise<string> {
  return foundation(page, index).evaluate((slot) => slot.querySelector("img")?.alt ?? slot.textContent ?? "");
}

/** The card on the waste, or null for the placeholder. */
export function wasteCardId(page: Page): Promise<string | null> {
  return wasteSlot(page).evaluate((slot) => slot.querySelector("img")?.alt ?? null);
}

export async function centre(locator: Locator): Promise<Point> {
  const box = await locator.boundingBox();
  if (box === null) throw new Error("element not visible");
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/** A point on the visible strip at the top of a card's box. */
export async function grabPoint(locator: Locator): Promise<Point> {
  const box = await locator.boundingBox();
  if (box === null) throw new Error("card not visible");
  return { x: box.x + box.width / 2, y: box.y + Math.min(8, box.height / 2) };
}

export async function press(page: Page, at: Point): Promise<void> {
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
}

export async function drag(page: Page, from: Point, to: Point, steps = 4): Promise<void> {
  await press(page, from);
  await page.mouse.move(to.x, to.y, { steps });
  await page.mouse.up();
}

/** Drags a face-up card (and whatever lies on it) to a pile or a point. */
export async function dragCard(page: Page, id: string, to: Locator | Point): Promise<void> {
  const target = "x" in to ? to : await centre(to);
  await drag(page, await grabPoint(cardBox(page, id)), target);
}

export interface LayerState {
  display: string;
  images: number;
  shown: string[];
  transform: string;
}

/** The drag controller's floating layer, or null before the first drag. */
export function layerState(page: Page): Promise<LayerState | null> {
  return page.evaluate(() => {
    const layer = document.querySelector<HTMLElement>("[data-drag-layer]");
    if (layer === null) return null;
    const images = [...layer.querySelectorAll("img")];
    return {
      display: layer.style.display,
      images: images.length,
      shown: images.filter((image) => image.style.display !== "none").map((image) => image.getAttribute("src") ?? ""),
      transform: layer.style.transform,
    };
  });
}
