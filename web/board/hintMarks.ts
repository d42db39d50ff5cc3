// Which pieces of the board the hint on show marks. Each view turns one of
// these into a boolean selector, so a new hint redraws only the views whose
// mark appears or goes, not every card on the board.
import type { Card, Hint } from "../engine";

/** The card to move carries the red border wherever it lies now. */
export function marksCard(hint: Hint | null, cardId: string): boolean {
  return hint !== null && hint.from.cardId === cardId;
}

/** The waste slot glows while its card is the one to move. */
export function marksWaste(hint: Hint | null, waste: Card | undefined): boolean {
  return hint !== null && hint.from.type === "waste" && waste !== undefined && hint.from.cardId === waste.id;
}

export function marksColumn(hint: Hint | null, column: number): boolean {
  return hint !== null && hint.to.type === "tableau" && hint.to.column === column;
}

export function marksFoundation(hint: Hint | null, slot: number): boolean {
  return hint !== null && hint.to.type === "foundation" && hint.to.foundation === slot;
}
