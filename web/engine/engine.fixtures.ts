// Small boards written as text, for the engine's tests.
// A column "_9♣ _2♦ 7♥" is bottom to top, "_" marking a face-down card.
import { expect } from "vitest";
import { makeCard, rankOrder, suitOrder, type Card, type Rank, type Suit } from "./deck";
import { createGameStore, type GameStore, type GameStoreOptions } from "./gameStore";
import type { GameSnapshot } from "./snapshot";

export function parseCard(text: string, faceUp?: boolean): Card {
  const hidden = text.startsWith("_");
  const name = hidden ? text.slice(1) : text;
  const suit = name.slice(-1) as Suit;
  const rank = name.slice(0, -1) as Rank;
  if (!suitOrder.includes(suit) || !rankOrder.includes(rank)) throw new Error(`not a card: ${text}`);
  const card = makeCard(suit, rank);
  const up = faceUp ?? !hidden;
  return { ...card, faceUp: up };
}

const words = (text: string) => text.split(/\s+/).filter(Boolean);

/** Face-up (or "_" face-down) tableau and foundation cards. */
export const pile = (text = ""): Card[] => words(text).map((word) => parseCard(word));

export interface Layout {
  tableau?: string[];
  foundations?: string[];
  /** Stock cards, bottom first, as records without faceUp like the deal's. */
  stock?: string;
  /** Defaults to the last stock card, as after a deal. */
  stockIndex?: number;
}

export function board(layout: Layout = {}): GameSnapshot {
  const stock = words(layout.stock ?? "").map((word) => {
    const { faceUp: _omit, ...card } = parseCard(word);
    return card;
  });
  return {
    stock,
    stockIndex: layout.stockIndex ?? stock.length - 1,
    tableau: Array.from({ length: 7 }, (_, i) => pile(layout.tableau?.[i])),
    foundations: Array.from({ length: 4 }, (_, i) => pile(layout.foundations?.[i])),
  };
}

/** A whole suit, ace to king, for filling a foundation slot. */
export const suitRun = (suit: Suit, upTo: Rank = "K"): string =>
  rankOrder.slice(0, rankOrder.indexOf(upTo) + 1).map((rank) => rank + suit).join(" ");

/** A store holding the board as given, stockIndex included, with its calls counted. */
export function storeWith(layout: Layout = {}, options?: GameStoreOptions): { store: GameStore; calls: () => number } {
  const store = createGameStore(options);
  store.setState(board(layout));
  let count = 0;
  store.subscribe(() => count++);
  return { store, calls: () => count };
}

/** A pile as text in the fixtures' notation, for readable assertions. */
export const show = (cards: readonly Card[]): string =>
  cards.map((card) => (card.faceUp ? "" : "_") + card.id).join(" ");

/** A random source that returns the given draws in turn, then repeats the last. */
export function draws(...values: number[]): () => number {
  let i = 0;
  return () => values[Math.min(i++, values.length - 1)] as number;
}

export const ids = (cards: readonly Card[]): string => cards.map((card) => card.id).join(" ");

/** The piles an action should have rebuilt, and what they hold afterwards. */
export interface Rebuilt {
  tableau?: Record<number, string>;
  foundations?: Record<number, string>;
  /** Stock ids, bottom first. */
  stock?: string;
  stockIndex?: number;
}

/**
 * Checks that exactly the named piles hold the named cards and every other
 * pile is still the very same list object it was before.
 */
export function expectRebuilt(
  before: GameSnapshot,
  after: GameSnapshot,
  rebuilt: Rebuilt,
): void {
  const groups = [
    ["tableau", before.tableau, after.tableau, rebuilt.tableau],
    ["foundations", before.foundations, after.foundations, rebuilt.foundations],
  ] as const;
  for (const [, oldPiles, newPiles, named] of groups) {
    if (named === undefined) expect(newPiles).toBe(oldPiles);
    else expect(newPiles).not.toBe(oldPiles);
    newPiles.forEach((pile, i) => {
      const wanted = named?.[i];
      if (wanted === undefined) {
        expect(pile).toBe(oldPiles[i]);
      } else {
        expect(pile).not.toBe(oldPiles[i]);
        expect(show(pile)).toBe(wanted);
      }
    });
  }
  if (rebuilt.stock === undefined) {
    expect(after.stock).toBe(before.stock);
  } else {
    expect(after.stock).not.toBe(before.stock);
    expect(ids(after.stock)).toBe(rebuilt.stock);
  }
  expect(after.stockIndex).toBe(rebuilt.stockIndex ?? before.stockIndex);
}
