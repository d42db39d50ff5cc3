// Moving a card or a run of cards between piles, as a pure function of the board.
import type { Card } from "./deck";
import { fitsFoundation, fitsTableau } from "./rules";
import { wasteCard, type GameSnapshot } from "./snapshot";

/**
 * A pile on the board: a tableau column, a foundation slot or the waste.
 * Moves, hints, drop zones and drags all name piles this way.
 */
export type PileRef =
  | { readonly type: "tableau"; readonly column: number }
  | { readonly type: "foundation"; readonly foundation: number }
  | { readonly type: "waste" };

export type PileType = PileRef["type"];

/** What a drop asks for: the dragged cards, bottom first, and where from and to. */
export interface MoveRequest {
  readonly cards: readonly Card[];
  readonly from: PileRef;
  readonly to: PileRef;
}

/** The piles an accepted move rebuilds; the others keep their list objects. */
export type BoardChange = Partial<Pick<GameSnapshot, "stock" | "tableau" | "foundations">>;

function replaceAt<T>(list: readonly T[], index: number, item: T): T[] {
  const copy = list.slice();
  copy[index] = item;
  return copy;
}

/**
 * The cards a request takes from a tableau column, or undefined when the
 * column no longer ends with exactly those cards, face up. A drag can outlive
 * the board it started on (an undo or a new deal during the drag); cutting
 * "the last n cards" without this check would move the wrong cards and
 * duplicate or lose some.
 */
function cardsLeavingColumn(column: readonly Card[] | undefined, cards: readonly Card[]): readonly Card[] | undefined {
  if (column === undefined || cards.length > column.length) return undefined;
  const leaving = column.slice(column.length - cards.length);
  const intact = leaving.every((card, i) => card.faceUp === true && card.id === cards[i]?.id);
  return intact ? leaving : undefined;
}

/**
 * The board change of a legal move, or undefined when the move is refused.
 * Tableau runs move as the column's own records (proven equal by id); a waste
 * card moves as the request's record, which is the face-up copy the waste
 * view shows.
 */
export function applyMove(board: GameSnapshot, request: MoveRequest): BoardChange | undefined {
  const { cards, from, to } = request;
  const first = cards[0];
  if (first === undefined) return undefined;
  const { tableau, foundations, stock } = board;

  if (from.type === "tableau") {
    const source = from.column;
    const leaving = cardsLeavingColumn(tableau[source], cards);
    if (leaving === undefined) return undefined;
    const remaining = (tableau[source] as readonly Card[]).slice(0, -leaving.length);

    if (to.type === "tableau") {
      const target = to.column;
      // A run never fits its own column in play; refusing it outright also
      // keeps the cut and the append from both rewriting one column.
      if (target === source || !fitsTableau(tableau[target], first)) return undefined;
      const grown = [...(tableau[target] as readonly Card[]), ...leaving];
      return { tableau: replaceAt(replaceAt(tableau, source, remaining), target, grown) };
    }
    if (to.type === "foundation") {
      const slot = to.foundation;
      if (leaving.length !== 1 || !fitsFoundation(foundations[slot], slot, first)) return undefined;
      return {
        tableau: replaceAt(tableau, source, remaining),
        foundations: replaceAt(foundations, slot, [...(foundations[slot] as readonly Card[]), ...leaving]),
      };
    }
    return undefined;
  }

  if (from.type === "waste") {
    if (wasteCard(board)?.id !== first.id) return undefined;
    const rest = stock.filter((card) => card.id !== first.id);
    if (to.type === "tableau") {
      const target = to.column;
      if (!fitsTableau(tableau[target], first)) return undefined;
      return { tableau: replaceAt(tableau, target, [...(tableau[target] as readonly Card[]), first]), stock: rest };
    }
    if (to.type === "foundation") {
      const slot = to.foundation;
      if (!fitsFoundation(foundations[slot], slot, first)) return undefined;
      return { foundations: replaceAt(foundations, slot, [...(foundations[slot] as readonly Card[]), first]), stock: rest };
    }
  }
  // Foundations offer no drag and the waste takes no drop.
  return undefined;
}
