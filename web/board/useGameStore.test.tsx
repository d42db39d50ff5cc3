// @vitest-environment jsdom
import { render, type ComponentChildren } from "preact";
import { renderToString } from "preact-render-to-string";
import { useState } from "preact/hooks";
import { act } from "preact/test-utils";
import { afterEach, describe, expect, test } from "vitest";
import { dealGame } from "../engine/deal";
import { createGameStore, gameStore, type GameState, type GameStore } from "../engine/gameStore";
import { board, pile } from "../engine/engine.fixtures";
import { useGameStore, useStore } from "./useGameStore";

let mounted: HTMLElement | undefined;
afterEach(() => {
  if (mounted !== undefined) act(() => render(null, mounted!));
  mounted = undefined;
});

function mount(element: ComponentChildren): HTMLElement {
  const container = document.createElement("div");
  mounted = container;
  act(() => render(element, container));
  return container;
}

/** Renders a slice of the store and counts its renders. */
function Probe<U>({ store, select, renders }: { store: GameStore; select: (s: GameState) => U; renders: U[] }) {
  const value = useStore(store, select);
  renders.push(value);
  return <span>{JSON.stringify(value)}</span>;
}

function setup<U>(select: (s: GameState) => U) {
  const store = createGameStore();
  store.setState(board({ tableau: ["K♠", "_5♦ Q♥", "3♣"], stock: "2♠ 3♦" }));
  const renders: U[] = [];
  const container = mount(<Probe store={store} select={select} renders={renders} />);
  return { store, renders, container };
}

describe("useStore", () => {
  test.each<[string, (s: GameState) => void, number]>([
    ["a click on the stock leaves column 1 alone", (s) => s.nextStockCard(), 1],
    ["a drag flag leaves column 1 alone", (s) => s.setDraggingIds(["Q♥"]), 1],
    ["a refused move leaves column 1 alone", (s) => s.moveCards({ cards: pile("3♣"), from: { type: "tableau", column: 2 }, to: { type: "tableau", column: 1 } }), 1],
    ["a move off column 1 redraws it", (s) => s.moveCards({ cards: pile("Q♥"), from: { type: "tableau", column: 1 }, to: { type: "tableau", column: 0 } }), 2],
    ["turning column 1's face-up top rebuilds it with the same cards", (s) => s.flipTopTableauCard(1), 2],
  ])("%s", (_, action, renderCount) => {
    const { store, renders } = setup((s) => s.tableau[1]);
    act(() => action(store.getState()));
    expect(renders).toHaveLength(renderCount);
    expect(renders.at(-1)).toBe(store.getState().tableau[1]);
  });

  test("a selector that builds a new value settles and follows every change", () => {
    const { store, renders, container } = setup((s) => s.tableau.map((column) => column.length));
    expect(container.textContent).toBe("[1,2,1,0,0,0,0]");
    act(() => store.getState().moveCards({ cards: pile("Q♥"), from: { type: "tableau", column: 1 }, to: { type: "tableau", column: 0 } }));
    expect(container.textContent).toBe("[2,1,1,0,0,0,0]");
    expect(renders.length).toBeLessThanOrEqual(3);
  });

  test("a new selector is applied at the next render", () => {
    const store = createGameStore();
    store.setState(board({ stock: "2♠ 3♦" }));
    let choose: (which: "stockIndex" | "stock") => void = () => {};
    function Switching() {
      const [which, setWhich] = useState<"stockIndex" | "stock">("stockIndex");
      choose = setWhich;
      const value = useStore(store, (s) => (which === "stock" ? s.stock.length : s.stockIndex));
      return <>{`${which}:${value}`}</>;
    }
    const container = mount(<Switching />);
    act(() => store.getState().nextStockCard());
    expect(container.textContent).toBe("stockIndex:0");
    act(() => choose("stock"));
    expect(container.textContent).toBe("stock:2");
  });
});

describe("useGameStore", () => {
  function StockIndex() {
    return <>{useGameStore((s) => s.stockIndex)}</>;
  }

  test("follows the page's store", () => {
    const container = mount(<StockIndex />);
    expect(container.textContent).toBe(String(gameStore.getState().stockIndex));
    act(() => gameStore.getState().initializeGame(dealGame()));
    expect(container.textContent).toBe("23");
    act(() => gameStore.getState().nextStockCard());
    expect(container.textContent).toBe("22");
  });

  test("a render before the page is live sees the empty board", () => {
    gameStore.getState().initializeGame(dealGame());
    expect(renderToString(<StockIndex />)).toBe("0");
  });
});
