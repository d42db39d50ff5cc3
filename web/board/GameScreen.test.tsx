// @vitest-environment jsdom
// The game screen's life: one deal per mount, the 52 faces preloaded once and
// released again when the screen goes.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, expect, test } from "vitest";
import { createDeck, gameStore, type GameState } from "../engine";
import { GameScreen } from "./GameScreen";

const RealImage = globalThis.Image;
let made: HTMLImageElement[];

beforeEach(() => {
  made = [];
  globalThis.Image = class extends RealImage {
    constructor() {
      super();
      made.push(this);
    }
  } as typeof Image;
});

afterEach(() => {
  globalThis.Image = RealImage;
});

test("a mount deals once and preloads every face; New Game deals again; unmounting drops the preload", () => {
  const deals: GameState["stock"][] = [];
  const stop = gameStore.subscribe((state, previous) => {
    if (state.stock !== previous.stock && state.history.length === 0) deals.push(state.stock);
  });
  const container = document.createElement("div");
  document.body.appendChild(container);

  act(() => render(<GameScreen />, container));
  expect(deals).toHaveLength(1);
  expect(gameStore.getState().stockIndex).toBe(23);
  expect(made.map((image) => image.getAttribute("src"))).toEqual(createDeck().map((card) => card.image));

  const newGame = [...container.querySelectorAll("button")].find((button) => button.textContent === "New Game");
  act(() => newGame?.click());
  expect(deals).toHaveLength(2);
  expect(made).toHaveLength(52);

  act(() => render(null, container));
  expect(made.every((image) => image.getAttribute("src") === "")).toBe(true);
  stop();
});
