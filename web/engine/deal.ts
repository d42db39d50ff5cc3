import { createDeck, suitOrder, type Card } from "./deck";
import type { GameSnapshot } from "./snapshot";

/** A uniform source of reals in [0, 1); injectable so tests can steer every draw. */
export type RandomSource = () => number;

/** The board's shape; everything that counts columns or slots reads these. */
export const tableauColumns = 7;
/** One slot per suit. */
export const foundationSlots = suitOrder.length;

/**
 * Fisher–Yates from the end of the list. Returns a new list of the same
 * records; the given list is left as it was. The default source is read at
 * call time, so a page that replaces Math.random gets its own deals.
 */
export function shuffleDeck<T>(cards: readonly T[], random: RandomSource = Math.random): T[] {
  const shuffled = cards.slice();
  for (let j = shuffled.length - 1; j > 0; j--) {
    const k = Math.floor(random() * (j + 1));
    const held = shuffled[j] as T;
    shuffled[j] = shuffled[k] as T;
    shuffled[k] = held;
  }
  return shuffled;
}

/**
 * A new game: column c gets the next c + 1 cards of a shuffled deck, only its
 * top card face up; the remaining 24 records become the stock as they are.
 */
export function dealGame(random: RandomSource = Math.random): GameSnapshot {
  const shuffled = shuffleDeck(createDeck(), random);
  const tableau: Card[][] = [];
  let next = 0;
  for (let column = 0; column < tableauColumns; column++) {
    const cards: Card[] = [];
    for (let row = 0; row <= column; row++) {
      cards.push({ ...(shuffled[next++] as Card), faceUp: row === column });
    }
    tableau.push(cards);
  }
  return {
    stock: shuffled.slice(next),
    stockIndex: 0,
    tableau,
    foundations: Array.from({ length: foundationSlots }, () => []),
  };
}
