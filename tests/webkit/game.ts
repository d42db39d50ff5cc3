// The game in the host's own window under WebDriver: starting it on a chosen
// deal, reading the board, and real pointer input on cards and controls.
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { steeringScript, type Draws } from "../support/steering";
import { descendants } from "./processes";
import { Session, type Driver } from "./webdriver";

export const root = resolve(import.meta.dirname, "../..");
/** The game with WebDriver allowed, built beside build/solitaire from the same library and shell. */
export const automationBinary =
  process.env.SOLITAIRE_AUTOMATION_BINARY ?? join(root, "build/host/src/automation/solitaire-automation");

/** The automation build's first process below `driver`: the one its windows name as their owner. */
export function automationProcess(driver: Driver): number {
  const host = descendants(driver.pid).find((proc) => automationBinary.includes(proc.name));
  if (host === undefined) throw new Error(`no ${automationBinary} below the driver`);
  return host.pid;
}

export interface Point {
  x: number;
  y: number;
}

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** What the piles show: card ids bottom to top, "▒" for a face-down card. */
export interface Board {
  columns: string[][];
  /** The waste card, or null for the empty slot. */
  waste: string | null;
  /** Each slot's top card, or its suit glyph when empty. */
  foundations: string[];
  /** Whether the stock still shows a back. */
  stock: boolean;
  /** Cards hidden for a drag, or a floating layer still showing: both must be gone between drags. */
  dragLeftovers: string[];
}

const boardScript = `
  const columns = [...document.querySelectorAll('[data-dropzone="tableau"]')].map((zone) =>
    [...(zone.firstElementChild?.children ?? [])].map((entry) => entry.querySelector("img")?.alt ?? "▒"));
  const waste = document.querySelector('[data-dropzone="waste"] img')?.alt ?? null;
  const foundations = [...document.querySelectorAll('[data-dropzone="foundation"]')].map(
    (slot) => slot.querySelector("img")?.alt ?? slot.textContent ?? "");
  const stockPile = document.querySelector('[data-dropzone="waste"]')?.previousElementSibling;
  const layer = document.querySelector("[data-drag-layer]");
  const dragLeftovers = [...document.querySelectorAll(".dropzone-hover")].map((zone) => "hover:" + zone.dataset.dropzone);
  if (layer && layer.style.display !== "none") dragLeftovers.push("layer shown");
  return { columns, waste, foundations, stock: (stockPile?.children.length ?? 0) > 0, dragLeftovers };
`;

export class Game {
  private constructor(
    readonly session: Session,
    private readonly scratch: string,
  ) {}

  /**
   * Starts the game under `driver`; with `draws`, Math.random returns them
   * for the first deal and the real generator's numbers after it (see
   * steeringScript). `startScript` runs in the page before its own
   * scripts too, after the steering: a way to watch the page without hooks
   * in the bundle.
   */
  static async open(
    driver: Driver,
    draws?: Draws,
    binary = automationBinary,
    startScript?: string,
  ): Promise<Game> {
    if (!existsSync(binary)) throw new Error(`${binary} is missing: run make build`);
    const scratch = mkdtempSync(join(tmpdir(), "solitaire-webkit-"));
    const args = ["--automation"];
    const scripts = [...(draws !== undefined ? [steeringScript(draws, { once: true })] : []), ...(startScript !== undefined ? [startScript] : [])];
    if (scripts.length > 0) {
      const script = join(scratch, "start.js");
      writeFileSync(script, scripts.join("\n"));
      args.push(`--document-start-script=${script}`);
    }
    const game = new Game(await Session.create(driver, binary, args), scratch);
    try {
      await game.waitFor("the dealt board", (board) => board.columns.flat().length === 28);
      // It takes pointer input once the page shows it.
      await game.waitUntil("the board shown", `return document.querySelector("[data-board-pending]") === null;`);
    } catch (error) {
      await game.close();
      throw error;
    }
    return game;
  }

  async close(): Promise<void> {
    try {
      await this.session.delete();
    } finally {
      rmSync(this.scratch, { recursive: true, force: true });
    }
  }

  board(): Promise<Board> {
    return this.session.execute<Board>(boardScript);
  }

  /** Polls the board until `ready` holds, for up to `timeout` ms. */
  async waitFor(what: string, ready: (board: Board) => boolean, timeout = 10_000): Promise<Board> {
    const deadline = Date.now() + timeout;
    for (;;) {
      const board = await this.board();
      if (ready(board)) return board;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(board)}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  /** Polls `script` (the body of a function returning a boolean) until it returns true, for up to `timeout` ms. */
  async waitUntil(what: string, script: string, timeout = 10_000): Promise<void> {
    const deadline = Date.now() + timeout;
    while (!(await this.session.execute<boolean>(script))) {
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  /** The viewport rectangle of the first element matching `selector`. */
  async rect(selector: string): Promise<Rect> {
    const rect = await this.session.execute<Rect | null>(
      `const box = document.querySelector(arguments[0])?.getBoundingClientRect();
       return box ? { left: box.left, top: box.top, width: box.width, height: box.height } : null;`,
      selector,
    );
    if (rect === null) throw new Error(`nothing on the page matches ${selector}`);
    return rect;
  }

  /** A point on the visible strip at the top of a face-up card's box. */
  async grabPoint(id: string): Promise<Point> {
    const box = await this.rect(
      `[data-dropzone="tableau"] div:has(> img[alt="${id}"]), [data-dropzone="waste"] div:has(> img[alt="${id}"])`,
    );
    return { x: box.left + box.width / 2, y: box.top + Math.min(8, box.height / 2) };
  }

  async centre(selector: string): Promise<Point> {
    const box = await this.rect(selector);
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }

  async click(at: Point): Promise<void> {
    await this.session.pointer([{ type: "pointerMove", ...at }, { type: "pointerDown" }, { type: "pointerUp" }]);
  }

  /** Presses at `from` and moves to `to` in a few steps, without releasing. */
  async dragTo(from: Point, to: Point, steps = 4): Promise<void> {
    const moves = Array.from({ length: steps }, (_, i) => ({
      type: "pointerMove" as const,
      x: from.x + ((to.x - from.x) * (i + 1)) / steps,
      y: from.y + ((to.y - from.y) * (i + 1)) / steps,
      duration: 16,
    }));
    await this.session.pointer([{ type: "pointerMove", ...from }, { type: "pointerDown" }, ...moves], {
      release: false,
    });
  }

  async release(): Promise<void> {
    await this.session.pointer([{ type: "pointerUp" }]);
  }

  /** Drags a face-up card (with whatever lies on it) onto the element matching `selector`. */
  async dragCard(id: string, selector: string): Promise<void> {
    await this.dragTo(await this.grabPoint(id), await this.centre(selector));
    await this.release();
  }

  async clickStock(): Promise<void> {
    await this.click(await this.centre('div:has(+ [data-dropzone="waste"])'));
  }

  /** Clicks the face-down card on top of column `c`, on its visible strip. */
  async clickColumnTop(c: number): Promise<void> {
    const box = await this.rect(`${column(c)} > div > div:last-child`);
    await this.click({ x: box.left + 20, y: box.top + 6 });
  }

  /** Clicks the button whose text is `name` (the last one, when there are two). */
  async clickButton(name: string): Promise<void> {
    const box = await this.session.execute<Rect | null>(
      `const buttons = [...document.querySelectorAll("button")].filter(
         (button) => button.textContent.trim().toLowerCase() === arguments[0].toLowerCase());
       const box = buttons.at(-1)?.getBoundingClientRect();
       return box ? { left: box.left, top: box.top, width: box.width, height: box.height } : null;`,
      name,
    );
    if (box === null) throw new Error(`no button "${name}"`);
    await this.click({ x: box.left + box.width / 2, y: box.top + box.height / 2 });
  }
}

export const column = (c: number) => `[data-dropzone="tableau"][data-column="${c}"]`;
export const foundation = (slot: number) => `[data-dropzone="foundation"][data-foundation="${slot}"]`;
export const wasteSlot = '[data-dropzone="waste"]';
