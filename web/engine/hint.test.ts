import { describe, expect, test } from "vitest";
import { dealGame } from "./deal";
import { storeWith, type Layout } from "./engine.fixtures";
import { hintDurationMs, type GameState, type Hint } from "./gameStore";

const fromColumn = (column: number, cardId: string) => ({ type: "tableau", column, cardId }) as const;
const fromWaste = (cardId: string) => ({ type: "waste", cardId }) as const;
const toSlot = (foundation: number) => ({ type: "foundation", foundation }) as const;
const toColumn = (column: number) => ({ type: "tableau", column }) as const;

// No column is empty and no column card fits another column.
const full = ["_4♦ K♠", "5♣", "5♠", "6♣", "6♠", "8♣", "8♠"];

describe("findHint", () => {
  test.each<[string, Layout, Hint | null]>([
    ["nothing on an empty board", {}, null],
    ["a column's ace before the waste's ace", { tableau: ["5♣", "", "", "_5♦ A♦"], stock: "A♣" }, { from: fromColumn(3, "A♦"), to: toSlot(2) }],
    ["the lower of two columns that fit a foundation", { tableau: ["", "", "2♥", "", "", "2♠"], foundations: ["A♠", "A♥"] }, { from: fromColumn(2, "2♥"), to: toSlot(1) }],
    ["a waste A♣ to slot 3, the only slot that takes it", { tableau: ["5♣"], stock: "A♣" }, { from: fromWaste("A♣"), to: toSlot(3) }],
    ["the waste to a foundation before any column-to-column move", { tableau: ["K♠", "Q♥"], stock: "A♦" }, { from: fromWaste("A♦"), to: toSlot(2) }],
    ["a king to the lowest empty column", { tableau: ["", "", "_3♦ K♥", "5♣", "5♠", "5♥", "5♦"] }, { from: fromColumn(2, "K♥"), to: toColumn(0) }],
    ["even a king that already lies at the bottom", { tableau: ["K♠", "", "5♣"] }, { from: fromColumn(0, "K♠"), to: toColumn(1) }],
    ["the lowest face-up card of a column first: the longest run", { tableau: ["_4♦ 9♥ 8♠", "10♣", "9♦"] }, { from: fromColumn(0, "9♥"), to: toColumn(1) }],
    ["the waste to a column last", { tableau: full, stock: "Q♥" }, { from: fromWaste("Q♥"), to: toColumn(0) }],
    ["no hint when only the stock can be turned", { tableau: ["5♣", "5♠"], stock: "9♠ 2♦", stockIndex: 1 }, null],
    ["no hint from an empty waste", { tableau: full, stock: "Q♥", stockIndex: 1 }, null],
    ["a face-down ace on top is no source", { tableau: ["_A♠"] }, null],
    ["a face-down top is no target from a column", { tableau: ["_7♥", "6♠"] }, null],
    ["a face-down top is no target from the waste", { tableau: ["_7♥"], stock: "6♠" }, null],
  ])("%s", (_, layout, expected) => {
    const { store, calls } = storeWith(layout);
    const before = store.getState();
    expect(store.getState().findHint()).toEqual(expected);
    expect(store.getState()).toBe(before);
    expect(calls()).toBe(0);
  });
});

/** A clock the test moves by hand. */
function fakeClock() {
  let now = 0;
  let pending: { at: number; run: () => void }[] = [];
  return {
    setTimeout(run: () => void, ms: number) {
      pending.push({ at: now + ms, run });
    },
    advance(ms: number) {
      now += ms;
      const due = pending.filter((timer) => timer.at <= now);
      pending = pending.filter((timer) => timer.at > now);
      for (const timer of due) timer.run();
    },
    pending: () => pending.length,
  };
}

// Two legal moves: the waste K♦ to column 1, and K♠ to column 1 (found first).
const layout: Layout = { tableau: ["_2♣ K♠"], stock: "K♦" };

describe("showHint", () => {
  test("with no legal move makes no update and starts no timer", () => {
    const clock = fakeClock();
    const { store, calls } = storeWith({ tableau: ["5♣"], stock: "9♠" }, clock);
    store.getState().showHint();
    expect(calls()).toBe(0);
    expect(clock.pending()).toBe(0);
  });

  test("shows the hint for 1500 ms", () => {
    const clock = fakeClock();
    const { store, calls } = storeWith(layout, clock);
    store.getState().showHint();
    expect(store.getState().hint).toEqual({ from: fromColumn(0, "K♠"), to: toColumn(1) });
    clock.advance(hintDurationMs - 1);
    expect(store.getState().hint).not.toBeNull();
    clock.advance(1);
    expect(store.getState().hint).toBeNull();
    expect(calls()).toBe(2);
  });

  test("a second press replaces the hint with a new record that lasts 1500 ms from then", () => {
    const clock = fakeClock();
    const { store } = storeWith(layout, clock);
    store.getState().showHint();
    const first = store.getState().hint;
    clock.advance(1000);
    store.getState().showHint();
    const second = store.getState().hint;
    expect(second).toEqual(first);
    expect(second).not.toBe(first);
    clock.advance(500);
    expect(store.getState().hint).toBe(second);
    clock.advance(1000);
    expect(store.getState().hint).toBeNull();
  });

  test("a hint survives an undo and is then removed by its timer", () => {
    const clock = fakeClock();
    const { store } = storeWith(layout, clock);
    store.getState().resetStockCycle();
    store.getState().showHint();
    const shown = store.getState().hint;
    store.getState().undo();
    expect(store.getState().hint).toBe(shown);
    clock.advance(hintDurationMs);
    expect(store.getState().hint).toBeNull();
  });

  test.each<[string, (state: GameState) => void]>([
    ["a new deal", () => {}],
    ["a hint set after the deal", (state) => state.setHint({ from: fromWaste("K♦"), to: toColumn(2) })],
  ])("an old timer leaves alone what replaced its hint: %s", (_, replace) => {
    const clock = fakeClock();
    const { store, calls } = storeWith(layout, clock);
    store.getState().showHint();
    store.getState().initializeGame(dealGame());
    replace(store.getState());
    const replaced = store.getState();
    const counted = calls();
    clock.advance(hintDurationMs);
    expect(store.getState()).toBe(replaced);
    expect(calls()).toBe(counted);
  });

  test("a hint on show stays when a later press finds nothing", () => {
    const clock = fakeClock();
    const { store } = storeWith(layout, clock);
    store.getState().showHint();
    const shown = store.getState().hint;
    store.setState({ tableau: [[], [], [], [], [], [], []], stockIndex: -1 });
    store.getState().showHint();
    expect(store.getState().hint).toBe(shown);
    expect(clock.pending()).toBe(1);
  });
});
