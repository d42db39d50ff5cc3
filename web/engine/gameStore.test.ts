import { describe, expect, test } from "vitest";
import { dealGame } from "./deal";
import { board, draws, expectRebuilt, ids, show, storeWith, type Layout, type Rebuilt } from "./engine.fixtures";
import { createGameStore, gameStore, type GameState } from "./gameStore";
import type { Hint } from "./hint";
import { takeSnapshot } from "./snapshot";

const someHint: Hint = { from: { type: "waste", cardId: "A♣" }, to: { type: "foundation", foundation: 3 } };

describe("the store", () => {
  test("starts with an empty board and the actions in place", () => {
    const state = createGameStore().getState();
    expect(state).toMatchObject({
      stock: [],
      stockIndex: 0,
      tableau: [[], [], [], [], [], [], []],
      foundations: [[], [], [], []],
      draggingIds: [],
      history: [],
      future: [],
      hint: null,
    });
    expect(Object.keys(state).slice(8)).toEqual([
      "initializeGame", "nextStockCard", "resetStockCycle", "flipTopTableauCard", "removeCardFromAll",
      "canPlaceOnTableau", "canPlaceOnFoundation", "moveCards", "findHint", "showHint",
      "setDraggingIds", "clearDraggingIds", "undo", "setHint", "clearHint", "redo",
    ]);
    expect(gameStore.getInitialState().stock).toEqual([]);
  });

  test("initializeGame installs the deal's lists, starts the waste at the last stock card and clears stacks and hint", () => {
    const { store, calls } = storeWith({ stock: "2♠ 3♠" });
    store.setState({ draggingIds: ["Q♥"], hint: someHint, history: [board()], future: [board()] });
    const dragging = store.getState().draggingIds;
    const deal = dealGame(draws(0.3, 0.6, 0.9));
    const callsBefore = calls();

    store.getState().initializeGame(deal);

    const state = store.getState();
    expect(state.stock).toBe(deal.stock);
    expect(state.tableau).toBe(deal.tableau);
    expect(state.foundations).toBe(deal.foundations);
    expect(state.stockIndex).toBe(23);
    expect(state).toMatchObject({ history: [], future: [], hint: null });
    expect(state.draggingIds).toBe(dragging);
    expect(calls() - callsBefore).toBe(1);
  });
});

interface ActionCase {
  layout: Layout;
  act: (state: GameState) => void;
  /** undefined: the action makes no update at all. */
  rebuilt?: Rebuilt;
  recorded?: boolean;
}

const upd = (layout: Layout, act: ActionCase["act"], rebuilt: Rebuilt, recorded = false): ActionCase =>
  ({ layout, act, rebuilt, recorded });
const none = (layout: Layout, act: ActionCase["act"]): ActionCase => ({ layout, act });

const tableau = ["_5♦ Q♥", "K♠", "", "_2♣ _7♥"];

describe.each<[string, ActionCase]>([
  ["nextStockCard turns the next lower card", upd({ tableau, stock: "A♠ 2♠ 3♠" }, (s) => s.nextStockCard(), { stockIndex: 1 }, true)],
  ["nextStockCard after the top waste card was played", upd({ tableau, stock: "A♠ 2♠", stockIndex: 2 }, (s) => s.nextStockCard(), { stockIndex: 1 }, true)],
  ["nextStockCard at index 0 records but stays", upd({ tableau, stock: "A♠ 2♠", stockIndex: 0 }, (s) => s.nextStockCard(), {}, true)],
  ["nextStockCard on an empty stock", none({ tableau, stockIndex: -1 }, (s) => s.nextStockCard())],
  ["resetStockCycle starts a new pass", upd({ tableau, stock: "A♠ 2♠ 3♠", stockIndex: 0 }, (s) => s.resetStockCycle(), { stockIndex: 2 }, true)],
  ["resetStockCycle on an empty stock", upd({ tableau, stockIndex: 0 }, (s) => s.resetStockCycle(), { stockIndex: -1 }, true)],
  ["flipTopTableauCard on a face-down top", upd({ tableau }, (s) => s.flipTopTableauCard(3), { tableau: { 3: "_2♣ 7♥" } })],
  ["flipTopTableauCard on a face-up top", upd({ tableau }, (s) => s.flipTopTableauCard(0), { tableau: { 0: "_5♦ Q♥" } })],
  ["flipTopTableauCard on an empty column", none({ tableau }, (s) => s.flipTopTableauCard(2))],
  ["flipTopTableauCard on a column that does not exist", none({ tableau }, (s) => s.flipTopTableauCard(7))],
  ["setDraggingIds", upd({ tableau }, (s) => s.setDraggingIds(["Q♥"]), {})],
  ["clearDraggingIds", upd({ tableau }, (s) => s.clearDraggingIds(), {})],
  ["setHint", upd({ tableau }, (s) => s.setHint(someHint), {})],
  ["clearHint", upd({ tableau }, (s) => s.clearHint(), {})],
  ["undo with nothing to undo", none({ tableau }, (s) => s.undo())],
  ["redo with nothing to redo", none({ tableau }, (s) => s.redo())],
])("%s", (_, { layout, act, rebuilt, recorded }) => {
  test(rebuilt ? "rebuilds only the piles it changes" : "makes no update", () => {
    const { store, calls } = storeWith(layout);
    const before = store.getState();
    act(before);
    const after = store.getState();
    if (rebuilt === undefined) {
      expect(after).toBe(before);
      expect(calls()).toBe(0);
      return;
    }
    expectRebuilt(before, after, rebuilt);
    if (recorded) {
      expect(after.history).toEqual([takeSnapshot(before)]);
      expect(calls()).toBe(2);
    } else {
      expect(after.history).toBe(before.history);
      expect(after.future).toBe(before.future);
      expect(calls()).toBe(1);
    }
  });
});

describe("other updates", () => {
  test("a card turned face up is a new record; the old one is untouched", () => {
    const { store } = storeWith({ tableau: ["_2♣ _7♥"] });
    const old = store.getState().tableau[0]![1]!;
    store.getState().flipTopTableauCard(0);
    expect(show(store.getState().tableau[0]!)).toBe("_2♣ 7♥");
    expect(old.faceUp).toBe(false);
  });

  test("after recycling an empty stock, a click on the stock does nothing", () => {
    const { store, calls } = storeWith();
    store.getState().resetStockCycle();
    const after = store.getState();
    store.getState().nextStockCard();
    expect(store.getState()).toBe(after);
    expect(calls()).toBe(2);
  });

  test("removeCardFromAll rebuilds every pile, keeps the index and the stacks", () => {
    const { store, calls } = storeWith({ tableau: ["_5♦ Q♥", "K♠"], foundations: ["A♠"], stock: "3♣ 4♦", stockIndex: 1 });
    const before = store.getState();
    store.getState().removeCardFromAll("Q♥");
    store.getState().removeCardFromAll("4♦");
    const after = store.getState();
    expect(show(after.tableau[0]!)).toBe("_5♦");
    expect(ids(after.stock)).toBe("3♣");
    expect(after.stockIndex).toBe(1);
    expect(after.history).toBe(before.history);
    expect(after.future).toBe(before.future);

    store.getState().removeCardFromAll("not a card");
    const again = store.getState();
    expect(calls()).toBe(3);
    expect(again).not.toBe(after);
    expect(takeSnapshot(again)).toEqual(takeSnapshot(after));
    for (const [i, pile] of [again.stock, ...again.tableau, ...again.foundations].entries()) {
      expect(pile, `pile ${i}`).not.toBe([after.stock, ...after.tableau, ...after.foundations][i]);
    }
  });

  test("clearDraggingIds sets a new empty list", () => {
    const { store } = storeWith();
    store.getState().setDraggingIds(["K♠", "Q♥"]);
    expect(store.getState().draggingIds).toEqual(["K♠", "Q♥"]);
    store.getState().clearDraggingIds();
    expect(store.getState().draggingIds).toEqual([]);
    expect(store.getState().draggingIds).not.toBe(store.getInitialState().draggingIds);
  });
});
