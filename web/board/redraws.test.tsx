// @vitest-environment jsdom
// Which pile views a store change redraws. Each view selects only its own
// slice, so an action must render exactly the views whose piles it rebuilt.
//
// A render is seen where it happens: every component that draws from the
// store calls useGameStore while it renders, and only then, so the wrapped
// hook below records the watched view it was called in. A view that reads
// no slice is redrawn only through one that does.
import { createContext, render, type ComponentChildren } from "preact";
import { useContext } from "preact/hooks";
import { act } from "preact/test-utils";
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { dealGame, gameStore } from "../engine";
import { FoundationSlot } from "./FoundationSlot";
import { StockWaste } from "./StockWaste";
import { TableauColumn } from "./TableauColumn";

const rendered = new Set<string>();
const View = createContext<string | null>(null);

vi.mock("./useGameStore", async (load) => {
  const real = await load<typeof import("./useGameStore")>();
  return {
    ...real,
    useGameStore: ((selector) => {
      const view = useContext(View);
      if (view !== null) rendered.add(view);
      return real.useGameStore(selector);
    }) satisfies typeof real.useGameStore,
  };
});

function Watched({ name, children }: { name: string; children: ComponentChildren }) {
  return <View.Provider value={name}>{children}</View.Provider>;
}

const container = document.createElement("div");

beforeAll(() => {
  document.body.appendChild(container);
  act(() =>
    render(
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
      container,
    ),
  );
});

afterAll(() => act(() => render(null, container)));

beforeEach(() => {
  // Deck order: A♠ alone in column 0, 3♠ on top of column 1, K♣ on the waste.
  act(() => gameStore.getState().initializeGame(dealGame(() => 0.9999999)));
  rendered.clear();
});

const cardAt = (column: number) => gameStore.getState().tableau[column]!.at(-1)!;
const redrawn = () => [...rendered].sort();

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
  ])("$change redraws $redrawn", ({ act: change, redrawn: expected }) => {
    act(change);
    expect(redrawn()).toEqual(expected);
    act(() => gameStore.getState().clearDraggingIds());
  });

  test("a drag's end redraws only the pile it came from", () => {
    act(() => gameStore.getState().setDraggingIds([cardAt(4).id]));
    rendered.clear();
    act(() => gameStore.getState().clearDraggingIds());
    expect(redrawn()).toEqual(["tableau4"]);
  });
});

describe("redraws while the pointer drags a card", () => {
  test("the press redraws the card's column, the moves nothing, the drop the two piles it changed", async () => {
    const slot = container.querySelector('[data-dropzone="foundation"][data-foundation="0"]')!;
    // jsdom lays nothing out: the pointer is over the first foundation slot throughout.
    document.elementFromPoint = () => slot;
    const ace = container.querySelector('[data-dropzone="tableau"][data-column="0"] img[alt="A♠"]')!.parentElement!;
    const pointer = (target: EventTarget, type: string, x: number) =>
      target.dispatchEvent(new PointerEvent(type, { pointerId: 1, bubbles: true, clientX: x, clientY: 40 }));

    act(() => void pointer(ace, "pointerdown", 10));
    expect(redrawn()).toEqual(["tableau0"]);

    rendered.clear();
    for (let x = 20; x <= 200; x += 20) {
      act(() => void pointer(window, "pointermove", x));
      await new Promise((frame) => requestAnimationFrame(frame));
    }
    expect(slot.classList.contains("dropzone-hover")).toBe(true);
    expect(redrawn()).toEqual([]);

    act(() => void pointer(window, "pointerup", 200));
    expect(gameStore.getState().foundations[0]!.map((card) => card.id)).toEqual(["A♠"]);
    expect(redrawn()).toEqual(["foundation0", "tableau0"]);
  });
});
