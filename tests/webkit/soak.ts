// A long run of random play in the host's own web engine: many games in one
// window, each of many moves chosen from the board as the page shows it
// (drags the rules take and drags they refuse, clicks on the stock, the
// columns, the cards and the toolbar), all drawn from one seed. After every
// game: every card is on the board exactly once, the page has logged no
// error and is the same document, and the same web process still draws it.
import { deckOrder, ranks, slotOf, suits } from "../e2e/boardDeals";
import { seeded } from "../support/seeded.mjs";
import { sleep } from "../support/sleep";
import { Game, type Point, type Rect } from "./game";
import type { Driver } from "./webdriver";
import { webProcessOf } from "./processes";

export interface SoakOptions {
  games: number;
  movesPerGame: number;
  seed: number;
  /** Progress lines; none by default. */
  log?: (line: string) => void;
}

export interface SoakFigures {
  seed: number;
  games: number;
  moves: number;
  /** Moves the rules took and refused, as the soak predicted them. */
  legalMoves: number;
  refusedMoves: number;
  wins: number;
  seconds: number;
  webProcess: number;
  pssBeforeKiB: number;
  pssAfterKiB: number;
}

const rankOf = (id: string) => ranks.indexOf(id.slice(0, -1) as (typeof ranks)[number]) + 1;
const suitOf = (id: string) => id.slice(-1);
const isRed = (id: string) => suitOf(id) === "♥" || suitOf(id) === "♦";

// Runs before the page's scripts: every draw of Math.random comes from the
// soak's seed (so each deal follows from it), and every error the page
// reports is kept where the soak can read it.
function pageScript(seed: number): string {
  return `(() => {
  Math.random = (${seeded.toString()})(${seed >>> 0});
  const errors = [];
  Object.defineProperty(window, "__soakErrors", { value: errors });
  const text = (value) => (value instanceof Error ? value.stack || String(value) : String(value));
  const consoleError = console.error.bind(console);
  console.error = (...args) => { errors.push("console.error: " + args.map(text).join(" ")); consoleError(...args); };
  addEventListener("error", (event) => errors.push("error: " + (event.error ? text(event.error) : event.message)));
  addEventListener("unhandledrejection", (event) => errors.push("unhandled rejection: " + text(event.reason)));
})();`;
}

interface ShownCard {
  id: string; // "▒" when face down
  grab: Point;
}

/** The board as shown, with where each part of it is on the screen. */
interface Shown {
  columns: { zone: Rect; cards: ShownCard[] }[];
  waste: ShownCard | null;
  wasteZone: Rect;
  foundations: { top: string | null; zone: Rect }[];
  stock: { cards: boolean; zone: Rect };
  recycle: Rect | null;
  buttons: Record<string, Rect>;
  /** A point on the table outside every pile and control. */
  table: Point;
  leftovers: string[];
}

const shownScript = `
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  };
  const grab = (element) => {
    const r = element.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + Math.min(8, r.height / 2) };
  };
  const columns = [...document.querySelectorAll('[data-dropzone="tableau"]')].map((zone) => ({
    zone: box(zone),
    cards: [...(zone.firstElementChild?.children ?? [])].map((entry) => ({
      id: entry.querySelector("img")?.alt ?? "▒",
      grab: grab(entry),
    })),
  }));
  const wasteZone = document.querySelector('[data-dropzone="waste"]');
  const wasteImage = wasteZone.querySelector("img");
  const waste = wasteImage ? { id: wasteImage.alt, grab: grab(wasteZone) } : null;
  const foundations = [...document.querySelectorAll('[data-dropzone="foundation"]')].map((slot) => ({
    top: slot.querySelector("img")?.alt ?? null,
    zone: box(slot),
  }));
  const stockPile = wasteZone.previousElementSibling;
  const recycle = wasteZone.nextElementSibling?.querySelector("button");
  const buttons = {};
  for (const button of document.querySelectorAll("button")) buttons[button.textContent.trim()] = box(button);
  const leftovers = [...document.querySelectorAll(".dropzone-hover")].map((zone) => "hover:" + zone.dataset.dropzone);
  const layer = document.querySelector("[data-drag-layer]");
  if (layer && layer.style.display !== "none") leftovers.push("layer shown");
  // The table left of the first column: no pile, no control.
  const firstColumn = columns[0].zone;
  const table = { x: firstColumn.left / 2, y: firstColumn.top + 40 };
  return {
    columns, waste, wasteZone: box(wasteZone), foundations,
    stock: { cards: stockPile.children.length > 0, zone: box(stockPile) },
    recycle: recycle ? box(recycle) : null, buttons, table, leftovers,
  };
`;

/**
 * Every card the page holds, read without pointer input: the columns and
 * foundations as shown, and the stock by turning through it once with the
 * page's own controls (which leaves the waste where a pass ends). A
 * foundation shows its top card and holds every lower one of its suit.
 */
const censusScript = `
  const done = arguments[arguments.length - 1];
  (async () => {
    const tick = () => new Promise((r) => setTimeout(r, 0));
    const wasteZone = () => document.querySelector('[data-dropzone="waste"]');
    const stockPile = () => wasteZone().previousElementSibling;
    const recycle = () => wasteZone().nextElementSibling?.querySelector("button") ?? null;
    const stock = [];
    if (stockPile().children.length > 0) {
      for (let i = 0; !recycle() && i < 60; i++) { stockPile().click(); await tick(); }
      recycle()?.dispatchEvent(new PointerEvent("pointerup", { bubbles: true }));
      await tick();
      for (let i = 0; i < 60; i++) {
        stock.push(wasteZone().querySelector("img")?.alt ?? "(empty waste)");
        if (recycle()) break;
        stockPile().click();
        await tick();
      }
    }
    const columns = [...document.querySelectorAll('[data-dropzone="tableau"]')].map((zone) =>
      [...(zone.firstElementChild?.children ?? [])].map((entry) => entry.querySelector("img")?.alt ?? "▒"));
    const foundations = [...document.querySelectorAll('[data-dropzone="foundation"]')].map(
      (slot) => slot.querySelector("img")?.alt ?? null);
    done({ stock, columns, foundations, errors: [...(window.__soakErrors ?? ["the soak's error recorder is missing"])],
           document: performance.timeOrigin });
  })().catch((error) => done({ failure: String(error && error.stack || error) }));
`;

interface Census {
  stock: string[];
  columns: string[][];
  foundations: (string | null)[];
  errors: string[];
  document: number;
  failure?: string;
}

/** What is wrong with the census's cards, or null when each of the 52 is there once. */
function cardProblems(census: Census): string | null {
  const seen: string[] = [...census.stock, ...census.columns.flat().filter((id) => id !== "▒")];
  census.foundations.forEach((top, slot) => {
    if (top === null) return;
    if (suitOf(top) !== suits[slot]) seen.push(`${top} (on the ${suits[slot]} foundation)`);
    for (let rank = 1; rank <= rankOf(top); rank++) seen.push((ranks[rank - 1] as string) + suitOf(top));
  });
  const faceDown = census.columns.flat().filter((id) => id === "▒").length;
  const counts = new Map<string, number>();
  for (const id of seen) counts.set(id, (counts.get(id) ?? 0) + 1);
  const twice = [...counts].filter(([, n]) => n > 1).map(([id, n]) => `${id} ×${n}`);
  const strange = [...counts.keys()].filter((id) => !deckOrder.includes(id));
  const problems = [];
  if (twice.length > 0) problems.push(`shown more than once: ${twice.join(", ")}`);
  if (strange.length > 0) problems.push(`not cards: ${strange.join(", ")}`);
  if (seen.length + faceDown !== 52) problems.push(`${seen.length} cards shown + ${faceDown} face down ≠ 52`);
  return problems.length > 0 ? problems.join("; ") : null;
}

/** A move and what the board must look like after it. */
interface Move {
  what: string;
  kind: "legal" | "refused" | "other";
  act: (game: Game) => Promise<void>;
  /** Checks the board read after the move; returns what is wrong, or null. */
  check: (after: Shown, before: Shown) => string | null;
}

const centre = (r: Rect): Point => ({ x: r.left + r.width / 2, y: r.top + r.height / 2 });

// The board as compared for "nothing changed": every pile's cards.
const piles = (shown: Shown) =>
  JSON.stringify([shown.columns.map((c) => c.cards.map((card) => card.id)), shown.waste?.id ?? null, shown.foundations.map((f) => f.top), shown.stock.cards]);

const unchanged = (after: Shown, before: Shown) => (piles(after) === piles(before) ? null : "the board changed");
const anything = () => null;

// Press, two moves (the second over the target) and release, in one request.
async function drag(game: Game, from: Point, to: Point): Promise<void> {
  const halfway = { x: (from.x + to.x) / 2, y: (from.y + to.y) / 2 };
  await game.session.pointer(
    [
      { type: "pointerMove", ...from },
      { type: "pointerDown" },
      { type: "pointerMove", ...halfway, duration: 16 },
      { type: "pointerMove", ...to, duration: 16 },
      { type: "pointerUp" },
    ],
    { release: false },
  );
}

async function click(game: Game, at: Point): Promise<void> {
  await game.session.pointer([{ type: "pointerMove", ...at }, { type: "pointerDown" }, { type: "pointerUp" }], { release: false });
}

/** Every move the board offers, with the rules' verdict on each drag. */
function movesOn(shown: Shown): { legal: Move[]; refused: Move[]; other: Move[] } {
  const legal: Move[] = [];
  const refused: Move[] = [];
  const other: Move[] = [];
  type Source = { id: string; grab: Point; single: boolean; column: number | null };
  const sources: Source[] = [];
  shown.columns.forEach((column, c) =>
    column.cards.forEach((card, at) => {
      if (card.id !== "▒") sources.push({ id: card.id, grab: card.grab, single: at === column.cards.length - 1, column: c });
    }),
  );
  if (shown.waste !== null) sources.push({ id: shown.waste.id, grab: shown.waste.grab, single: true, column: null });

  const targets: { name: string; at: Point; takes: (s: Source) => boolean; holds: (after: Shown, id: string) => boolean }[] = [
    ...shown.columns.map((column, c) => ({
      name: `column ${c}`,
      at: centre(column.zone),
      takes: (s: Source) => {
        if (s.column === c) return false;
        const top = column.cards.at(-1)?.id;
        if (top === undefined) return rankOf(s.id) === 13;
        return top !== "▒" && isRed(top) !== isRed(s.id) && rankOf(top) === rankOf(s.id) + 1;
      },
      holds: (after: Shown, id: string) => after.columns[c]?.cards.some((card) => card.id === id) ?? false,
    })),
    ...shown.foundations.map((slot, f) => ({
      name: `foundation ${f}`,
      at: centre(slot.zone),
      takes: (s: Source) => s.single && slotOf(s.id) === f && rankOf(s.id) === (slot.top === null ? 0 : rankOf(slot.top)) + 1,
      holds: (after: Shown, id: string) => after.foundations[f]?.top === id,
    })),
    { name: "the waste", at: centre(shown.wasteZone), takes: () => false, holds: () => false },
    { name: "the bare table", at: shown.table, takes: () => false, holds: () => false },
  ];

  for (const source of sources) {
    for (const target of targets) {
      const what = `drag ${source.id} to ${target.name}`;
      const act = (game: Game) => drag(game, source.grab, target.at);
      if (target.takes(source)) {
        legal.push({ what, kind: "legal", act, check: (after) => (target.holds(after, source.id) ? null : `${source.id} is not on ${target.name}`) });
      } else {
        refused.push({ what, kind: "refused", act, check: unchanged });
      }
    }
    // A press and release in place is a drop on the card's own pile.
    refused.push({ what: `click ${source.id}`, kind: "refused", act: (game) => click(game, source.grab), check: unchanged });
  }

  shown.columns.forEach((column, c) => {
    const top = column.cards.at(-1);
    if (top?.id === "▒") {
      legal.push({
        what: `turn the top of column ${c}`,
        kind: "legal",
        act: (game) => click(game, top.grab),
        check: (after) => (after.columns[c]?.cards.at(-1)?.id !== "▒" ? null : `column ${c} still shows a back on top`),
      });
    }
    const under = column.cards.at(-2);
    if (under?.id === "▒") {
      refused.push({ what: `click a covered back in column ${c}`, kind: "refused", act: (game) => click(game, under.grab), check: unchanged });
    }
  });

  if (shown.stock.cards) other.push({ what: "click the stock", kind: "other", act: (game) => click(game, centre(shown.stock.zone)), check: anything });
  else refused.push({ what: "click the empty stock", kind: "refused", act: (game) => click(game, centre(shown.stock.zone)), check: unchanged });
  const recycle = shown.recycle;
  if (recycle !== null) other.push({ what: "click ↺", kind: "other", act: (game) => click(game, centre(recycle)), check: anything });
  for (const name of ["Undo", "Hint"]) {
    const button = shown.buttons[name];
    if (button !== undefined) other.push({ what: `click ${name}`, kind: "other", act: (game) => click(game, centre(button)), check: anything });
  }
  return { legal, refused, other };
}

/**
 * Picks the next move: while the rules take something, mostly that, so that
 * games get somewhere; otherwise mostly the stock, as a player would.
 */
function chooseMove(moves: { legal: Move[]; refused: Move[]; other: Move[] }, random: () => number): Move {
  const { legal, refused, other } = moves;
  // From the first of `lists` that holds a move (the last always does: Undo and Hint).
  const pick = (...lists: Move[][]): Move => {
    const list = lists.find((candidates) => candidates.length > 0) as Move[];
    return list[Math.floor(random() * list.length)] as Move;
  };
  const stock = other.filter((move) => move.what === "click the stock" || move.what === "click ↺");
  const toolbar = other.filter((move) => !stock.includes(move));
  const roll = random();
  if (legal.length > 0) {
    if (roll < 0.5) return pick(legal);
    if (roll < 0.75) return pick(refused, toolbar);
    if (roll < 0.95) return pick(stock, toolbar);
    return pick(toolbar);
  }
  if (roll < 0.6) return pick(stock, refused, toolbar);
  if (roll < 0.9) return pick(refused, toolbar);
  return pick(toolbar);
}

async function readShown(game: Game): Promise<Shown> {
  return game.session.execute<Shown>(shownScript);
}

/** Waits for a freshly dealt board: 28 tableau cards, 7 of them face up, empty foundations. */
async function freshDeal(game: Game): Promise<Shown> {
  const deadline = Date.now() + 10_000;
  for (;;) {
    const shown = await readShown(game);
    const cards = shown.columns.flatMap((column) => column.cards);
    const pending = await game.session.execute<boolean>(`return document.querySelector("[data-board-pending]") !== null;`);
    if (!pending && cards.length === 28 && cards.filter((card) => card.id !== "▒").length === 7 && shown.foundations.every((f) => f.top === null))
      return shown;
    if (Date.now() > deadline) throw new Error(`no fresh deal: ${piles(shown)}`);
    await sleep(50);
  }
}

export async function runSoak(driver: Driver, options: SoakOptions): Promise<SoakFigures> {
  const { games, movesPerGame, seed } = options;
  const log = options.log ?? (() => {});
  const random = seeded(seed);
  const started = Date.now();
  const game = await Game.open(driver, undefined, undefined, pageScript(seed));
  let moves = 0;
  let legalMoves = 0;
  let refusedMoves = 0;
  let wins = 0;
  let where = "opening the game";
  try {
    const web = webProcessOf(driver.pid);
    const pssBeforeKiB = web.pssKiB();
    const documentStart = await game.session.execute<number>("return performance.timeOrigin;");

    for (let g = 1; g <= games; g++) {
      where = `game ${g}, dealing`;
      if (g > 1) await game.clickButton("New Game");
      let shown = await freshDeal(game);
      // A game ends once won, after its moves, or when stuck: the rules have
      // taken nothing through a whole pass of the stock (two recycles), or
      // through ten moves with no stock to pass through.
      let streak = { moves: 0, recycles: 0 };
      let played = 0;
      let end = "all moves played";
      while (played < movesPerGame) {
        const offered = movesOn(shown);
        if (offered.legal.length > 0) streak = { moves: 0, recycles: 0 };
        else if (streak.recycles >= 2 || (!shown.stock.cards && streak.moves >= 10)) {
          end = "stuck";
          break;
        }
        const move = chooseMove(offered, random);
        played++;
        where = `game ${g}, move ${played}: ${move.what}`;
        await move.act(game);
        const after = await readShown(game);
        const wrong = after.leftovers.length > 0 ? `drag leftovers ${after.leftovers.join(", ")}` : move.check(after, shown);
        if (wrong !== null) throw new Error(`${wrong}\nbefore: ${piles(shown)}\nafter:  ${piles(after)}`);
        moves++;
        if (move.kind === "legal") legalMoves++;
        if (move.kind === "refused") refusedMoves++;
        streak.moves++;
        if (move.what === "click ↺") streak.recycles++;
        shown = after;
        if (shown.foundations.every((f) => f.top !== null && rankOf(f.top) === 13)) {
          end = "won";
          wins++;
          break;
        }
      }
      where = `game ${g}, after its moves`;
      const census = await game.session.executeAsync<Census>(censusScript);
      if (census.failure !== undefined) throw new Error(`reading the cards failed: ${census.failure}`);
      const problems = cardProblems(census);
      if (problems !== null) throw new Error(`${problems}\n${JSON.stringify(census)}`);
      if (census.errors.length > 0) throw new Error(`the page logged errors:\n${census.errors.join("\n")}`);
      if (census.document !== documentStart) throw new Error("the page was loaded again");
      const now = webProcessOf(driver.pid);
      if (!now.same(web)) throw new Error(`the web process changed: ${web.describe()} is now ${now.describe()}`);
      log(`game ${g}: ${played} moves (${end}), ${moves} in all, ${((Date.now() - started) / 1000).toFixed(0)} s`);
    }
    return {
      seed,
      games,
      moves,
      legalMoves,
      refusedMoves,
      wins,
      seconds: (Date.now() - started) / 1000,
      webProcess: web.pid,
      pssBeforeKiB,
      pssAfterKiB: web.pssKiB(),
    };
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    throw new Error(`soak failed (seed ${seed}, ${where}): ${message}\ndriver log: ${driver.log().slice(-2000)}`, { cause: error });
  } finally {
    await game.close();
  }
}
