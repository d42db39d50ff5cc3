import { describe, expect, test } from "vitest";
import { expectRebuilt, parseCard, pile, storeWith, type Layout, type Rebuilt } from "./engine.fixtures";
import type { PileRef } from "./moves";
import { takeSnapshot } from "./snapshot";

const col = (column: number): PileRef => ({ type: "tableau", column });
const slot = (foundation: number): PileRef => ({ type: "foundation", foundation });
const waste: PileRef = { type: "waste" };

interface Case {
  layout: Layout;
  cards: string;
  from: PileRef;
  to: PileRef;
}

// Each layout keeps the other piles non-empty so that wrongly rebuilt or
// shared lists show up in the identity checks.
const accepted: [string, Case, Rebuilt][] = [
  [
    "a run between columns; the uncovered card stays face down",
    { layout: { tableau: ["K♠", "_5♦ Q♥ J♠", "3♣"] }, cards: "Q♥ J♠", from: col(1), to: col(0) },
    { tableau: { 0: "K♠ Q♥ J♠", 1: "_5♦" } },
  ],
  [
    "a black six onto a face-up red seven",
    { layout: { tableau: ["_2♣ 7♥", "6♠"] }, cards: "6♠", from: col(1), to: col(0) },
    { tableau: { 0: "_2♣ 7♥ 6♠", 1: "" } },
  ],
  [
    "a king from a column to an empty column",
    { layout: { tableau: ["4♣", "_3♦ K♥"] }, cards: "K♥", from: col(1), to: col(2) },
    { tableau: { 1: "_3♦", 2: "K♥" } },
  ],
  [
    "a column's top card to its foundation",
    { layout: { tableau: ["_9♣ A♠", "4♣"], foundations: ["", "A♥"] }, cards: "A♠", from: col(0), to: slot(0) },
    { tableau: { 0: "_9♣" }, foundations: { 0: "A♠" } },
  ],
  [
    "the waste card from a lower index: the card turned before it moves into view",
    { layout: { tableau: ["10♥", "4♣"], stock: "4♥ 5♦ 9♠ 8♥", stockIndex: 2 }, cards: "9♠", from: waste, to: col(0) },
    { tableau: { 0: "10♥ 9♠" }, stock: "4♥ 5♦ 8♥", stockIndex: 2 },
  ],
  [
    "a waste king onto an empty column",
    { layout: { tableau: ["4♣"], stock: "4♥ K♦", stockIndex: 1 }, cards: "K♦", from: waste, to: col(3) },
    { tableau: { 3: "K♦" }, stock: "4♥", stockIndex: 1 },
  ],
  [
    "the waste card at the highest index leaves the waste empty",
    { layout: { tableau: ["4♣"], foundations: ["A♠"], stock: "4♥ A♥" }, cards: "A♥", from: waste, to: slot(1) },
    { foundations: { 1: "A♥" }, stock: "4♥", stockIndex: 1 },
  ],
  [
    "the last stock card leaves an empty stock at index 0",
    { layout: { tableau: ["4♣"], foundations: ["", "A♥"], stock: "2♥", stockIndex: 0 }, cards: "2♥", from: waste, to: slot(1) },
    { foundations: { 1: "A♥ 2♥" }, stock: "", stockIndex: 0 },
  ],
];

const refused: [string, Case][] = [
  ["no cards", { layout: { tableau: ["K♠", "Q♥"] }, cards: "", from: col(1), to: col(0) }],
  ["a queen onto an empty column", { layout: { tableau: ["Q♥"] }, cards: "Q♥", from: col(0), to: col(1) }],
  ["a waste queen onto an empty column", { layout: { stock: "Q♥" }, cards: "Q♥", from: waste, to: col(1) }],
  ["a red queen onto a red king", { layout: { tableau: ["K♥", "Q♦"] }, cards: "Q♦", from: col(1), to: col(0) }],
  ["a jack onto a king", { layout: { tableau: ["K♠", "J♥"] }, cards: "J♥", from: col(1), to: col(0) }],
  ["a run onto its own column", { layout: { tableau: ["K♠ Q♥ J♠"] }, cards: "Q♥ J♠", from: col(0), to: col(0) }],
  ["onto a face-down card from a column", { layout: { tableau: ["_7♥", "6♠"] }, cards: "6♠", from: col(1), to: col(0) }],
  ["onto a face-down card from the waste", { layout: { tableau: ["_7♥"], stock: "6♠" }, cards: "6♠", from: waste, to: col(0) }],
  ["a run of two onto a foundation", { layout: { tableau: ["2♠ A♥"], foundations: ["A♠"] }, cards: "2♠ A♥", from: col(0), to: slot(0) }],
  ["an ace to the wrong slot", { layout: { tableau: ["A♥"] }, cards: "A♥", from: col(0), to: slot(0) }],
  ["a card that is not the column's top to a foundation", { layout: { tableau: ["_9♣ 3♦"] }, cards: "A♦", from: col(0), to: slot(2) }],
  ["a drop on the waste", { layout: { tableau: ["A♥"], stock: "2♠" }, cards: "A♥", from: col(0), to: waste }],
  ["a card taken from a foundation", { layout: { tableau: ["2♥"], foundations: ["", "A♥"] }, cards: "A♥", from: slot(1), to: col(0) }],
  ["a target column that does not exist", { layout: { tableau: ["K♠"] }, cards: "K♠", from: col(0), to: col(7) }],
  ["a target slot that does not exist", { layout: { tableau: ["A♠"] }, cards: "A♠", from: col(0), to: slot(-1) }],
  ["a source column that does not exist", { layout: { tableau: ["K♠"] }, cards: "Q♥", from: col(9), to: col(0) }],
];

// A drag can outlive its board: these requests were right once but no longer
// match where their cards are.
const stale: [string, Case][] = [
  ["the run's top card is gone (undone)", { layout: { tableau: ["K♠", "_5♦ Q♥"] }, cards: "Q♥ J♠", from: col(1), to: col(0) }],
  ["a different card now ends the column", { layout: { tableau: ["K♠", "_5♦ Q♦ J♣"] }, cards: "Q♥ J♠", from: col(1), to: col(0) }],
  ["the cards are there but in another column", { layout: { tableau: ["K♠", "3♣", "Q♥"] }, cards: "Q♥", from: col(1), to: col(0) }],
  ["the cards are there but face down again", { layout: { tableau: ["K♠", "_5♦ _Q♥"] }, cards: "Q♥", from: col(1), to: col(0) }],
  ["more cards than the column holds (new deal)", { layout: { tableau: ["K♠", "Q♥"] }, cards: "7♦ Q♥", from: col(1), to: col(0) }],
  ["a former top card to a foundation", { layout: { tableau: ["A♠ K♥"] }, cards: "A♠", from: col(0), to: slot(0) }],
  ["a waste card that is no longer on show", { layout: { tableau: ["K♠"], stock: "Q♥ 4♣", stockIndex: 1 }, cards: "Q♥", from: waste, to: col(0) }],
  ["a waste card after the waste was emptied", { layout: { tableau: ["K♠"], stock: "Q♥", stockIndex: 1 }, cards: "Q♥", from: waste, to: col(0) }],
  ["a waste card after recycling an empty pass", { layout: { tableau: ["K♠"], stock: "Q♥", stockIndex: -1 }, cards: "Q♥", from: waste, to: col(0) }],
];

function run({ layout, cards, from, to }: Case) {
  const { store, calls } = storeWith(layout);
  const before = store.getState();
  // Waste requests carry the face-up copy the waste view shows.
  store.getState().moveCards({ cards: pile(cards), from, to });
  return { store, calls, before, after: store.getState() };
}

describe("moveCards", () => {
  test.each(accepted)("accepts %s", (_, request, rebuilt) => {
    const { store, calls, before, after } = run(request);
    expectRebuilt(before, after, rebuilt);
    expect(after.history).toEqual([takeSnapshot(before)]);
    expect(after.future).toEqual([]);
    expect(calls()).toBe(2);
    expect(store.getState().draggingIds).toBe(before.draggingIds);
  });

  test.each([...refused, ...stale])("refuses %s, without an update", (_, request) => {
    const { calls, before, after } = run(request);
    expect(after).toBe(before);
    expect(calls()).toBe(0);
  });

  test("records the board before the move, after history, and empties the redo stack", () => {
    const { store } = storeWith({ tableau: ["K♠", "Q♥"], stock: "3♣ 4♦" });
    store.getState().nextStockCard();
    store.getState().undo();
    expect(store.getState().future).toHaveLength(1);
    const seen: number[] = [];
    store.subscribe((state) => seen.push(state.tableau[1]!.length));
    store.getState().moveCards({ cards: pile("Q♥"), from: col(1), to: col(0) });
    // The first listener call sees the record with the old board still in place.
    expect(seen).toEqual([1, 0]);
    expect(store.getState().future).toEqual([]);
    expect(store.getState().history).toHaveLength(1);
  });

  test("a waste card lands as the request's face-up copy; column cards as the column's own records", () => {
    const { store } = storeWith({ tableau: ["K♠", "K♣"], stock: "Q♥ 3♣", stockIndex: 0 });
    const copy = { ...store.getState().stock[0]!, faceUp: true };
    store.getState().moveCards({ cards: [copy], from: waste, to: col(0) });
    expect(store.getState().tableau[0]![1]).toBe(copy);

    const own = store.getState().tableau[0]![1]!;
    store.getState().moveCards({ cards: [{ ...own }], from: col(0), to: col(1) });
    expect(store.getState().tableau[1]![1]).toBe(own);
  });
});
