import type { Card } from "./deck";

/**
 * The board: the four fields that place every card. There is no separate
 * waste pile; the waste card is stock[stockIndex] when that index lies inside
 * the stock. Every pile is ordered bottom (index 0) to top (last entry).
 */
export interface GameSnapshot {
  readonly stock: readonly Card[];
  readonly stockIndex: number;
  /** `tableauColumns` columns (deal.ts), 0 leftmost. */
  readonly tableau: readonly (readonly Card[])[];
  /** `foundationSlots` slots (deal.ts), 0 leftmost; slot i holds only suitOrder[i]. */
  readonly foundations: readonly (readonly Card[])[];
}

/**
 * A copy of the board with new lists that hold the same card records. Sharing
 * the records is sound because no card is ever changed in place; the new lists
 * keep history entries apart from the lists the state goes on using.
 */
export function takeSnapshot(board: GameSnapshot): GameSnapshot {
  return {
    stock: board.stock.slice(),
    stockIndex: board.stockIndex,
    tableau: board.tableau.map((column) => column.slice()),
    foundations: board.foundations.map((slot) => slot.slice()),
  };
}

/** The card shown on the waste, or undefined when the waste is empty. */
export function wasteCard(board: Pick<GameSnapshot, "stock" | "stockIndex">): Card | undefined {
  const { stock, stockIndex } = board;
  return stockIndex >= 0 && stockIndex < stock.length ? stock[stockIndex] : undefined;
}
