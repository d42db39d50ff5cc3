import { describe, expect, test } from "vitest";
import { createDeck, dealGame, shuffleDeck } from "./cards";
import { createGameStore } from "./gameStore";
import { draws, ids, show } from "./engine.fixtures";

describe("createDeck", () => {
  test("makes 52 new records in suit-then-rank order with ids and image paths", () => {
    const deck = createDeck();
    expect(deck).toHaveLength(52);
    expect([0, 12, 13, 25, 26, 38, 39, 51].map((i) => deck[i]?.id)).toEqual(
      ["A♠", "K♠", "A♥", "K♥", "A♦", "K♦", "A♣", "K♣"],
    );
    expect(new Set(deck.map((card) => card.id)).size).toBe(52);
    expect(deck[9]).toEqual({ suit: "♠", rank: "10", id: "10♠", image: "/cards/10S.svg" });
    expect(deck.map((card) => card.image)).toContain("/cards/QD.svg");
    expect(deck.some((card) => "faceUp" in card)).toBe(false);
    expect(createDeck()[0]).not.toBe(deck[0]);
  });
});

describe("shuffleDeck", () => {
  test("returns a new list of the same records and leaves its input alone", () => {
    const deck = createDeck();
    const before = deck.slice();
    const shuffled = shuffleDeck(deck, draws(0.3, 0.7, 0.1, 0.9, 0.5));
    expect(deck).toEqual(before);
    expect(shuffled).not.toBe(deck);
    expect(new Set(shuffled)).toEqual(new Set(deck));
  });

  test.each([[[]], [["only"]]])("draws nothing for %j", (list) => {
    let drawn = 0;
    const copy = shuffleDeck(list, () => (drawn++, 0));
    expect(copy).toEqual(list);
    expect(copy).not.toBe(list);
    expect(drawn).toBe(0);
  });

  test("draws once per step from the end and swaps j with floor(r × (j + 1))", () => {
    let drawn = 0;
    const random = draws(0.5, 0, 0.99);
    // j = 3, k = 2: a b d c; j = 2, k = 0: d b a c; j = 1, k = 1: stays.
    expect(shuffleDeck(["a", "b", "c", "d"], () => (drawn++, random()))).toEqual(["d", "b", "a", "c"]);
    expect(drawn).toBe(3);
  });
});

describe("dealGame", () => {
  test("lays out 28 cards in seven columns, only each top face up, and 24 in the stock", () => {
    const deal = dealGame(draws(0.42, 0.17, 0.93, 0.61, 0.05));
    expect(deal.tableau.map((column) => column.length)).toEqual([1, 2, 3, 4, 5, 6, 7]);
    for (const column of deal.tableau) {
      expect(column.map((card) => card.faceUp)).toEqual(column.map((_, row) => row === column.length - 1));
    }
    expect(deal.stock).toHaveLength(24);
    expect(deal.stock.some((card) => "faceUp" in card)).toBe(false);
    expect(deal.foundations).toEqual([[], [], [], []]);
    expect(deal.stockIndex).toBe(0);
    const all = [...deal.stock, ...deal.tableau.flat()].map((card) => card.id);
    expect(new Set(all).size).toBe(52);
  });

  test("draws just below 1 keep deck order; the waste then shows K♣", () => {
    const deal = dealGame(() => 0.999999);
    expect(show(deal.tableau[0]!)).toBe("A♠");
    expect(show(deal.tableau[1]!)).toBe("_2♠ 3♠");
    expect(show(deal.tableau[6]!)).toBe("_9♥ _10♥ _J♥ _Q♥ _K♥ _A♦ 2♦");
    expect(ids(deal.stock)).toBe(ids(createDeck().slice(28)));
    expect(deal.stock[0]?.id).toBe("3♦");

    const store = createGameStore();
    store.getState().initializeGame(deal);
    const { stock, stockIndex } = store.getState();
    expect(stockIndex).toBe(23);
    expect(stock[stockIndex]?.id).toBe("K♣");
  });

  test("draws of 0 turn deck order by one: 2♠ first, A♠ last on the waste", () => {
    const deal = dealGame(() => 0);
    expect(show(deal.tableau[0]!)).toBe("2♠");
    const store = createGameStore();
    store.getState().initializeGame(deal);
    const { stock, stockIndex } = store.getState();
    expect(stock[stockIndex]?.id).toBe("A♠");
  });

  test("uses Math.random as it is at call time", () => {
    const original = Math.random;
    Math.random = () => 0.999999;
    try {
      expect(show(dealGame().tableau[0]!)).toBe("A♠");
    } finally {
      Math.random = original;
    }
  });
});
