// The playing card and the small tables that describe a standard 52-card deck.

export type Suit = "♠" | "♥" | "♦" | "♣";
export type Rank = "A" | "2" | "3" | "4" | "5" | "6" | "7" | "8" | "9" | "10" | "J" | "Q" | "K";

/**
 * One playing card. Records are never changed once made: turning a card over
 * replaces it in its pile with a copy, so piles, history snapshots and views
 * can all share the same records safely. A card without `faceUp` is face down.
 */
export interface Card {
  readonly suit: Suit;
  readonly rank: Rank;
  /** Rank followed by suit glyph ("10♥"); the card's identity everywhere. */
  readonly id: string;
  /** Path of the face image, e.g. "/cards/10H.svg". */
  readonly image: string;
  readonly faceUp?: boolean;
}

/** Deck order of the suits; foundation slot i takes only suitOrder[i]. */
export const suitOrder: readonly Suit[] = ["♠", "♥", "♦", "♣"];

export const rankOrder: readonly Rank[] = ["A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"];

export const rankValue: Readonly<Record<Rank, number>> = {
  A: 1, "2": 2, "3": 3, "4": 4, "5": 5, "6": 6, "7": 7, "8": 8, "9": 9, "10": 10, J: 11, Q: 12, K: 13,
};

export const redSuits: ReadonlySet<Suit> = new Set<Suit>(["♥", "♦"]);

export const suitLetter: Readonly<Record<Suit, string>> = { "♠": "S", "♥": "H", "♦": "D", "♣": "C" };

export function isRedSuit(suit: Suit): boolean {
  return redSuits.has(suit);
}

export function isRed(card: Card): boolean {
  return isRedSuit(card.suit);
}

export function makeCard(suit: Suit, rank: Rank): Card {
  return { suit, rank, id: rank + suit, image: `/cards/${rank}${suitLetter[suit]}.svg` };
}

/** 52 new card records in deck order: A♠ … K♠, A♥ … K♥, A♦ … K♦, A♣ … K♣. */
export function createDeck(): Card[] {
  return suitOrder.flatMap((suit) => rankOrder.map((rank) => makeCard(suit, rank)));
}
