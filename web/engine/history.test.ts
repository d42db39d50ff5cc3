import { describe, expect, test } from "vitest";
import { dealGame } from "./deal";
import { ids, pile, show, storeWith } from "./engine.fixtures";
import type { GameState, Hint } from "./gameStore";
import { takeSnapshot } from "./snapshot";

const hint: Hint = { from: { type: "tableau", column: 0, cardId: "Q♥" }, to: { type: "tableau", column: 1 } };

// Column 0 ends with a face-down card once Q♥ has gone; K♠ takes Q♥; the waste shows 9♦.
const layout = { tableau: ["_7♣ Q♥", "K♠"], stock: "9♠ A♥ 9♦", stockIndex: 2 };
const moveQueen = (s: GameState) =>
  s.moveCards({ cards: pile("Q♥"), from: { type: "tableau", column: 0 }, to: { type: "tableau", column: 1 } });

describe("undo and redo", () => {
  test("undo restores the last entry's own lists and puts the replaced board at the front of future", () => {
    const { store, calls } = storeWith(layout);
    store.getState().nextStockCard();
    moveQueen(store.getState());
    store.setState({ draggingIds: ["x"], hint });
    const { history, future, draggingIds } = store.getState();
    const beforeUndo = takeSnapshot(store.getState());
    const counted = calls();

    store.getState().undo();

    const state = store.getState();
    const last = history[1]!;
    expect(state.tableau).toBe(last.tableau);
    expect(state.stock).toBe(last.stock);
    expect(state.stockIndex).toBe(1);
    expect(state.history).toEqual(history.slice(0, 1));
    expect(state.future).toEqual([beforeUndo, ...future]);
    expect(state.draggingIds).toBe(draggingIds);
    expect(state.hint).toBe(hint);
    expect(calls() - counted).toBe(1);

    store.getState().redo();
    expect(takeSnapshot(store.getState())).toEqual(beforeUndo);
    expect(store.getState().history).toHaveLength(2);
    expect(store.getState().future).toEqual([]);
    expect(store.getState().hint).toBe(hint);
    expect(calls() - counted).toBe(2);
  });

  test("undos and redos walk back and forth through the same boards in order", () => {
    const { store } = storeWith(layout);
    const boards = [takeSnapshot(store.getState())];
    for (const act of [(s: GameState) => s.nextStockCard(), moveQueen, (s: GameState) => s.resetStockCycle()]) {
      act(store.getState());
      boards.push(takeSnapshot(store.getState()));
    }
    for (let i = boards.length - 2; i >= 0; i--) {
      store.getState().undo();
      expect(takeSnapshot(store.getState())).toEqual(boards[i]);
    }
    for (let i = 1; i < boards.length; i++) {
      store.getState().redo();
      expect(takeSnapshot(store.getState())).toEqual(boards[i]);
    }
  });

  test("undo of a waste move puts the card back at its place in the stock, with the index", () => {
    const { store } = storeWith({ foundations: ["", ""], stock: "9♠ A♥ 9♦", stockIndex: 1 });
    store.getState().moveCards({ cards: pile("A♥"), from: { type: "waste" }, to: { type: "foundation", foundation: 1 } });
    expect(ids(store.getState().stock)).toBe("9♠ 9♦");
    store.getState().undo();
    const { stock, stockIndex } = store.getState();
    expect(ids(stock)).toBe("9♠ A♥ 9♦");
    expect(stock[stockIndex]?.id).toBe("A♥");
  });

  test.each<[string, (s: GameState) => void]>([
    ["a click on the stock", (s) => s.nextStockCard()],
    ["a recycle", (s) => s.resetStockCycle()],
    ["an accepted move", moveQueen],
  ])("after an undo, %s empties future and redo does nothing", (_, act) => {
    const { store } = storeWith(layout);
    store.getState().resetStockCycle();
    store.getState().undo();
    act(store.getState());
    expect(store.getState().future).toEqual([]);
    const state = store.getState();
    store.getState().redo();
    expect(store.getState()).toBe(state);
  });

  test("a turn is undone together with the recorded action before it, and redone with it", () => {
    const { store } = storeWith(layout);
    moveQueen(store.getState());
    store.getState().flipTopTableauCard(0);
    expect(show(store.getState().tableau[0]!)).toBe("7♣");
    expect(store.getState().history).toHaveLength(1);

    store.getState().undo();
    expect(show(store.getState().tableau[0]!)).toBe("_7♣ Q♥");
    store.getState().redo();
    expect(show(store.getState().tableau[0]!)).toBe("7♣");
  });

  test("a turn made after an undo leaves future alone and is lost by a redo", () => {
    const { store } = storeWith({ tableau: ["_7♣ Q♥", "K♠", "_3♦"] });
    moveQueen(store.getState());
    store.getState().undo();
    const { future } = store.getState();
    store.getState().flipTopTableauCard(2);
    expect(store.getState().future).toBe(future);
    store.getState().redo();
    expect(show(store.getState().tableau[2]!)).toBe("_3♦");
  });

  test.each([
    ["a click at index 0", { stock: "9♠", stockIndex: 0 }, (s: GameState) => s.nextStockCard(), 0],
    ["a recycle of an empty stock", { stockIndex: 0 }, (s: GameState) => s.resetStockCycle(), 0],
  ])("undo after %s restores an equal board", (_, start, act, index) => {
    const { store } = storeWith(start);
    const before = takeSnapshot(store.getState());
    act(store.getState());
    store.getState().undo();
    expect(takeSnapshot(store.getState())).toEqual(before);
    expect(store.getState().stockIndex).toBe(index);
  });

  test("a new deal cannot be undone", () => {
    const { store } = storeWith(layout);
    moveQueen(store.getState());
    store.getState().undo();
    store.getState().initializeGame(dealGame());
    const dealt = store.getState();
    store.getState().undo();
    store.getState().redo();
    expect(store.getState()).toBe(dealt);
  });
});
