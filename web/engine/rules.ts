// The placement tests and the win test, as pure functions of the piles.
import { foundationSlots } from "./deal";
import { isRed, rankValue, suitOrder, type Card } from "./deck";

/**
 * Whether card may be put on a tableau column. An empty column takes exactly
 * a king; otherwise the card must be one lower and of the other colour than
 * the column's top card, and that top card must be face up: building on a
 * card nobody has seen would let a player probe hidden cards by trying drops.
 */
export function fitsTableau(column: readonly Card[] | undefined, card: Card): boolean {
  if (column === undefined) return false;
  const top = column[column.length - 1];
  if (top === undefined) return card.rank === "K";
  if (!top.faceUp) return false;
  return isRed(card) !== isRed(top) && rankValue[card.rank] === rankValue[top.rank] - 1;
}

/**
 * Whether card may be put on foundation slot `slot`. Each slot is tied to one
 * suit by its position and builds upwards from the ace.
 */
export function fitsFoundation(pile: readonly Card[] | undefined, slot: number, card: Card): boolean {
  if (pile === undefined) return false;
  const top = pile[pile.length - 1];
  if (top === undefined) return card.rank === "A" && card.suit === suitOrder[slot];
  return card.suit === top.suit && rankValue[card.rank] === rankValue[top.rank] + 1;
}

/** The game is won when every slot holds its thirteen cards. */
export function isWon(foundations: readonly (readonly Card[])[]): boolean {
  return foundations.length === foundationSlots && foundations.every((pile) => pile.length === 13);
}
