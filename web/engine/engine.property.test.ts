// Random games: every action, with moves built from the current board and
// from boards that have since gone stale, checked against the invariants
// that keep cards from being duplicated, lost or changed in place.
import fc from "fast-check";
import { expect, test } from "vitest";
import type { Card } from "./deck";
import { dealGame } from "./deal";
import { createGameStore, hintDurationMs, type GameState, type Hint } from "./gameStore";
import { applyMove, type MoveRequest, type PileRef } from "./moves";
import { takeSnapshot, wasteCard, type GameSnapshot } from "./snapshot";
import { seeded } from "../../tests/support/seeded.mjs";

type Step =
  | { kind: "deal"; seed: number }
  | { kind: "nextStockCard" | "resetStockCycle" | "undo" | "redo" | "showHint" | "clearHint" | "clearDraggingIds" | "tick" | "hintMove" }
  | { kind: "flipTopTableauCard"; column: number }
  | { kind: "removeCardFromAll" | "setDraggingIds" | "setHint" | "canPlace"; pick: number }
  | { kind: "move"; pick: number; age: number; legalThen: boolean };

const step: fc.Arbitrary<Step> = fc.oneof(
  { arbitrary: fc.record({ kind: fc.constant("deal" as const), seed: fc.integer() }), weight: 1 },
  {
    arbitrary: fc.record({
      kind: fc.constantFrom(
        "nextStockCard", "resetStockCycle", "undo", "redo", "showHint", "clearHint", "clearDraggingIds", "tick", "hintMove",
      ),
    }),
    weight: 12,
  },
  { arbitrary: fc.record({ kind: fc.constant("flipTopTableauCard" as const), column: fc.integer({ min: 0, max: 6 }) }), weight: 4 },
  { arbitrary: fc.record({ kind: fc.constantFrom("setDraggingIds", "setHint", "canPlace"), pick: fc.nat() }), weight: 2 },
  { arbitrary: fc.record({ kind: fc.constant("removeCardFromAll" as const), pick: fc.nat() }), weight: 1 },
  {
    arbitrary: fc.record({ kind: fc.constant("move" as const), pick: fc.nat(), age: fc.nat({ max: 6 }), legalThen: fc.boolean() }),
    weight: 12,
  },
);


const boardCards = (b: GameSnapshot): Card[] => [...b.stock, ...b.tableau.flat(), ...b.foundations.flat()];

/**
 * Freezes every list and record a state can reach, so any later in-place
 * change throws. What is frozen already was frozen with all it holds.
 */
function deepFreeze(value: unknown): void {
  if (typeof value !== "object" || value === null || Object.isFrozen(value)) return;
  Object.freeze(value);
  for (const inner of Object.values(value)) deepFreeze(inner);
}

const targets: PileRef[] = [
  ...Array.from({ length: 7 }, (_, column) => ({ type: "tableau" as const, column })),
  ...Array.from({ length: 4 }, (_, foundation) => ({ type: "foundation" as const, foundation })),
  { type: "waste" },
];

/** Every drag a player could start on the board, onto every drop zone. */
function candidateMoves(b: GameSnapshot): MoveRequest[] {
  const sources: { cards: Card[]; from: PileRef }[] = [];
  b.tableau.forEach((column, c) =>
    column.forEach((card, i) => card.faceUp && sources.push({ cards: column.slice(i), from: { type: "tableau", column: c } })),
  );
  const waste = wasteCard(b);
  if (waste) sources.push({ cards: [{ ...waste, faceUp: true }], from: { type: "waste" } });
  b.foundations.forEach((pile, f) => {
    const top = pile[pile.length - 1];
    if (top) sources.push({ cards: [top], from: { type: "foundation", foundation: f } });
  });
  return sources.flatMap((source) => targets.map((to) => ({ ...source, to })));
}

/** Whether the request's cards are still exactly where its source says. */
function stillInPlace(b: GameSnapshot, { cards, from }: MoveRequest): boolean {
  if (from.type === "waste") return wasteCard(b)?.id === cards[0]?.id;
  if (from.type !== "tableau") return false;
  const column = b.tableau[from.column ?? -1] ?? [];
  const tail = column.slice(column.length - cards.length);
  return tail.length === cards.length && tail.every((card, i) => card.faceUp && card.id === cards[i]?.id);
}

function requestFromHint(b: GameSnapshot, hint: Hint): MoveRequest {
  const { from, to } = hint;
  if (from.type === "waste") return { cards: [{ ...wasteCard(b)!, faceUp: true }], from, to };
  const column = b.tableau[from.column]!;
  return { cards: column.slice(column.findIndex((card) => card.id === from.cardId)), from, to };
}

function play(steps: Step[]): void {
  let now = 0;
  let timers: { at: number; run: () => void }[] = [];
  const store = createGameStore({ setTimeout: (run, ms) => void timers.push({ at: now + ms, run }) });
  let calls = 0;
  store.subscribe((state) => {
    calls++;
    deepFreeze(state);
  });

  let dealt: GameSnapshot | undefined;
  let dealtIds = new Set<string>();
  let removedSinceDeal = false;
  let base: GameSnapshot | undefined; // the board that undoing everything gives back
  const past: GameSnapshot[] = [];
  // The boards undo and redo should bring back, kept beside the store's own stacks.
  let history: GameSnapshot[] = [];
  let future: GameSnapshot[] = [];
  const recorded = (board: GameSnapshot) => {
    history.push(takeSnapshot(board));
    future = [];
  };

  const deal = (seed: number) => {
    const game = dealGame(seeded(seed));
    store.getState().initializeGame(game);
    dealt = takeSnapshot(store.getState());
    base = dealt;
    dealtIds = new Set(boardCards(game).map((card) => card.id));
    removedSinceDeal = false;
    history = [];
    future = [];
  };

  deal(0);
  for (const s of steps) {
    const before = store.getState();
    const callsBefore = calls;
    const act: GameState = before;

    switch (s.kind) {
      case "deal":
        deal(s.seed);
        break;
      case "nextStockCard":
        act.nextStockCard();
        if (before.stock.length > 0) recorded(before);
        break;
      case "resetStockCycle":
        act.resetStockCycle();
        recorded(before);
        break;
      case "undo": {
        act.undo();
        const restored = history.pop();
        if (restored) {
          future.unshift(takeSnapshot(before));
          expect(takeSnapshot(store.getState())).toEqual(restored);
        }
        break;
      }
      case "redo": {
        act.redo();
        const restored = future.shift();
        if (restored) {
          history.push(takeSnapshot(before));
          expect(takeSnapshot(store.getState())).toEqual(restored);
        }
        break;
      }
      case "flipTopTableauCard":
        act.flipTopTableauCard(s.column);
        break;
      case "removeCardFromAll": {
        const cards = boardCards(before);
        act.removeCardFromAll(cards[s.pick % Math.max(cards.length, 1)]?.id ?? "none");
        removedSinceDeal = true;
        break;
      }
      case "setDraggingIds":
        act.setDraggingIds(boardCards(before).slice(s.pick % 8, (s.pick % 8) + 3).map((card) => card.id));
        break;
      case "clearDraggingIds":
        act.clearDraggingIds();
        break;
      case "setHint": {
        const hint = act.findHint();
        if (hint) act.setHint(hint);
        break;
      }
      case "clearHint":
        act.clearHint();
        break;
      case "showHint":
        act.showHint();
        break;
      case "tick": {
        now += hintDurationMs;
        const due = timers.filter((timer) => timer.at <= now);
        timers = timers.filter((timer) => timer.at > now);
        for (const timer of due) timer.run();
        break;
      }
      case "canPlace": {
        const card = boardCards(before)[s.pick % 52];
        if (card) {
          act.canPlaceOnTableau(card, s.pick % 7);
          act.canPlaceOnFoundation(card, s.pick % 4);
        }
        expect(store.getState()).toBe(before);
        break;
      }
      case "hintMove": {
        const hint = act.findHint();
        if (!hint) break;
        // A hinted move must be one the board accepts.
        act.moveCards(requestFromHint(before, hint));
        expect(store.getState()).not.toBe(before);
        recorded(before);
        break;
      }
      case "move": {
        const source = past[past.length - 1 - s.age] ?? before;
        const all = candidateMoves(source);
        const pool = s.legalThen ? all.filter((request) => applyMove(source, request)) : all;
        const request = pool[s.pick % Math.max(pool.length, 1)];
        if (!request) break;
        act.moveCards(request);
        const after = store.getState();
        if (after === before) {
          expect(calls).toBe(callsBefore);
          break;
        }
        expect(stillInPlace(before, request)).toBe(true);
        expect(calls - callsBefore).toBe(2);
        const moved = request.from.type === "waste" ? request.cards.slice(0, 1) : request.cards;
        const { to } = request;
        // An accepted drop on the waste would leave `target` empty and fail below.
        const target = to.type === "tableau" ? after.tableau[to.column]! : to.type === "foundation" ? after.foundations[to.foundation]! : [];
        expect(target.slice(-moved.length).map((card) => card.id)).toEqual(moved.map((card) => card.id));
        if (request.to.type === "tableau") {
          // Nothing is ever built on a card nobody has seen.
          const top = before.tableau[request.to.column!]!.at(-1);
          expect(top === undefined ? request.cards[0]!.rank === "K" : top.faceUp).toBe(true);
        }
        recorded(before);
        break;
      }
    }

    const state = store.getState();
    if (state === before) expect(calls).toBe(callsBefore);
    const ids = boardCards(state).map((card) => card.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids.every((id) => dealtIds.has(id))).toBe(true);
    expect(state.history).toHaveLength(history.length);
    expect(state.future).toHaveLength(future.length);
    expect(state.history.at(-1)).toEqual(history.at(-1));
    expect(state.future[0]).toEqual(future[0]);
    // Taking cards out leaves stockIndex as it was, so only play keeps it in range.
    if (!removedSinceDeal) {
      expect(ids).toHaveLength(52);
      expect(state.stockIndex).toBeGreaterThanOrEqual(-1);
      expect(state.stockIndex).toBeLessThanOrEqual(state.stock.length);
    }
    if (history.length === 0) base = takeSnapshot(state);
    past.push(takeSnapshot(state));
  }

  // Undoing every recorded action gives back the board before the first of them:
  // the deal itself, unless cards were taken out before anything was recorded.
  for (let i = history.length; i > 0; i--) store.getState().undo();
  const undone = takeSnapshot(store.getState());
  expect(undone).toEqual(base);
  if (!removedSinceDeal) expect(undone).toEqual(dealt);
  expect(undone.stockIndex).toBe(23);
  expect(store.getState().history).toEqual([]);
}

test("random games keep every card exactly once, refuse stale moves and undo back to the deal", () => {
  fc.assert(
    fc.property(fc.array(step, { maxLength: 80, size: "max" }), (steps) => play(steps)),
    { numRuns: 100 },
  );
  // About two seconds of work; the margin is for a busy machine.
}, 30_000);
