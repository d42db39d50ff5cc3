// Board edits that are not moves: turning a column's top card, lifting a card out.
import type { Card } from "./deck";
import type { GameSnapshot } from "./snapshot";

/**
 * The tableau with the column's top card face up, or undefined when the column
 * is empty or does not exist. A top card already face up gives a new tableau
 * and column of the same cards.
 */
export function flipTop(tableau: readonly (readonly Card[])[], column: number): (readonly Card[])[] | undefined {
  const pile = tableau[column];
  const top = pile?.[pile.length - 1];
  if (pile === undefined || top === undefined) return undefined;
  const turned = pile.slice();
  if (!top.faceUp) turned[turned.length - 1] = { ...top, faceUp: true };
  const next = tableau.slice();
  next[column] = turned;
  return next;
}

/** Every pile rebuilt without the cards of that id; stockIndex is kept. */
export function withoutCard(board: GameSnapshot, id: string): Pick<GameSnapshot, "stock" | "tableau" | "foundations"> {
  const keep = (pile: readonly Card[]) => pile.filter((card) => card.id !== id);
  return {
    stock: keep(board.stock),
    tableau: board.tableau.map(keep),
    foundations: board.foundations.map(keep),
  };
}
