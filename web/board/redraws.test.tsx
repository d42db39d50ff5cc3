// @vitest-environment jsdom
// Which pile views a store change redraws. Each view selects only its own
// slice, so an action must commit exactly the views whose piles it rebuilt.
import { act, Profiler, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterAll, beforeAll, beforeEach, describe, expect, test } from "vitest";
import { dealGame, gameStore } from "../engine";
import { FoundationSlot } from "./FoundationSlot";
import { StockWaste } from "./StockWaste";
import { TableauColumn } from "./TableauColumn";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const committed = new Set<string>();

function Watched({ name, children }: { name: string; children: ReactNode }) {
  return (
    <Profiler id={name} onRender={() => committed.add(name)}>
      {children}
    </Profiler>
  );
}

let root: Root;

beforeAll(() => {
  const container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
  act(() =>
    root.render(
      <>
        <Watched name="stock">
          <StockWaste />
        </Watched>
        {[0, 1, 2, 3].map((i) => (
          <Watched key={`f${i}`} name={`foundation${i}`}>
            <FoundationSlot index={i} />
          </Watched>
        ))}
        {[0, 1, 2, 3, 4, 5, 6].map((i) => (
          <Watched key={`t${i}`} name={`tableau${i}`}>
            <TableauColumn index={i} />
          </Watched>
        ))}
      </>,
    ),
  );
});

afterAll(() => act(() => root.unmount()));

beforeEach(() => {
  // Deck order: A♠ alone in column 0, 3♠ on top of column 1, K♣ on the waste.
  act(() => gameStore.getState().initializeGame(dealGame(() => 0.9999999)));
  committed.clear();
});

const cardAt = (column: number) => gameStore.getState().tableau[column]!.at(-1)!;

describe("redraws after a change", () => {
  test.each([
    { change: "a stock click", act: () => gameStore.getState().nextStockCard(), redrawn: ["stock"] },
    {
      change: "a column card to a foundation",
      act: () =>
        gameStore.getState().moveCards({
          cards: [cardAt(0)],
          from: { type: "tableau", column: 0 },
          to: { type: "foundation", foundation: 0 },
        }),
      redrawn: ["foundation0", "tableau0"],
    },
    { change: "a drag start from column 1", act: () => gameStore.getState().setDraggingIds([cardAt(1).id]), redrawn: ["tableau1"] },
    {
      change: "a drag start from the waste",
      act: () => gameStore.getState().setDraggingIds(["K♣"]),
      redrawn: ["stock"],
    },
    // Deck order hints A♠ from column 0 to slot 0.
    { change: "a hint", act: () => gameStore.getState().showHint(), redrawn: ["foundation0", "tableau0"] },
    { change: "a refused move", act: () => gameStore.getState().moveCards({ cards: [cardAt(1)], from: { type: "tableau", column: 1 }, to: { type: "foundation", foundation: 1 } }), redrawn: [] },
  ])("$change redraws $redrawn", ({ act: change, redrawn }) => {
    act(change);
    expect([...committed].sort()).toEqual(redrawn);
    act(() => gameStore.getState().clearDraggingIds());
  });

  test("a drag's end redraws only the pile it came from", () => {
    act(() => gameStore.getState().setDraggingIds([cardAt(4).id]));
    committed.clear();
    act(() => gameStore.getState().clearDraggingIds());
    expect([...committed]).toEqual(["tableau4"]);
  });
});
