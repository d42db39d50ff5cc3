// The hint finder: the first legal card move in a fixed order of search.
import type { Card } from "./deck";
import type { PileRef } from "./moves";
import { fitsFoundation, fitsTableau } from "./rules";
import { wasteCard, type GameSnapshot } from "./snapshot";

/** The pile a hinted card leaves (foundations offer no drag), and which card. */
export type HintSource = Extract<PileRef, { type: "tableau" | "waste" }> & { readonly cardId: string };

/** The pile a hinted card goes to; the waste takes no drop. */
export type HintTarget = Extract<PileRef, { type: "tableau" | "foundation" }>;

/** One suggested move; the card moves with every card above it. */
export interface Hint {
  readonly from: HintSource;
  readonly to: HintTarget;
}

function toFoundation(board: GameSnapshot, card: Card): HintTarget | undefined {
  const slot = board.foundations.findIndex((pile, i) => fitsFoundation(pile, i, card));
  return slot < 0 ? undefined : { type: "foundation", foundation: slot };
}

function toTableau(board: GameSnapshot, card: Card, except = -1): HintTarget | undefined {
  const column = board.tableau.findIndex((pile, i) => i !== except && fitsTableau(pile, card));
  return column < 0 ? undefined : { type: "tableau", column };
}

/**
 * Searches, in this order: a column's top card to a foundation, the waste card
 * to a foundation, any face-up column card (lowest first, so the longest run)
 * to another column, the waste card to a column. Lower source and target
 * indices win within a step. Usefulness is not judged, and turning or
 * recycling the stock is never suggested.
 */
export function findHint(board: GameSnapshot): Hint | null {
  const { tableau } = board;
  const waste = wasteCard(board);

  for (let column = 0; column < tableau.length; column++) {
    const pile = tableau[column] as readonly Card[];
    const top = pile[pile.length - 1];
    if (!top?.faceUp) continue;
    const to = toFoundation(board, top);
    if (to) return { from: { type: "tableau", column, cardId: top.id }, to };
  }

  if (waste) {
    const to = toFoundation(board, waste);
    if (to) return { from: { type: "waste", cardId: waste.id }, to };
  }

  for (let column = 0; column < tableau.length; column++) {
    for (const card of tableau[column] as readonly Card[]) {
      if (!card.faceUp) continue;
      const to = toTableau(board, card, column);
      if (to) return { from: { type: "tableau", column, cardId: card.id }, to };
    }
  }

  if (waste) {
    const to = toTableau(board, waste);
    if (to) return { from: { type: "waste", cardId: waste.id }, to };
  }

  return null;
}
