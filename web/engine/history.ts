// Undo and redo stacks as pure functions of the state.
import { takeSnapshot, type GameSnapshot } from "./snapshot";

export interface HistoryStacks {
  /** Undo stack, oldest first; the last entry is restored next. */
  readonly history: readonly GameSnapshot[];
  /** Redo stack; entry 0 is restored next. */
  readonly future: readonly GameSnapshot[];
}

type BoardWithStacks = GameSnapshot & HistoryStacks;

function boardOf(snapshot: GameSnapshot): GameSnapshot {
  const { stock, stockIndex, tableau, foundations } = snapshot;
  return { stock, stockIndex, tableau, foundations };
}

/** The update that records a snapshot: appended to history, redo stack emptied. */
export function recordHistory(stacks: HistoryStacks, snapshot: GameSnapshot): HistoryStacks {
  return { history: [...stacks.history, snapshot], future: [] };
}

/**
 * The update of an undo, or undefined when there is nothing to undo. The board
 * being replaced goes to the front of the redo stack.
 */
export function undoStep(state: BoardWithStacks): BoardWithStacks | undefined {
  const last = state.history[state.history.length - 1];
  if (last === undefined) return undefined;
  return {
    ...boardOf(last),
    history: state.history.slice(0, -1),
    future: [takeSnapshot(state), ...state.future],
  };
}

/** The update of a redo, or undefined when there is nothing to redo. */
export function redoStep(state: BoardWithStacks): BoardWithStacks | undefined {
  const next = state.future[0];
  if (next === undefined) return undefined;
  return {
    ...boardOf(next),
    history: [...state.history, takeSnapshot(state)],
    future: state.future.slice(1),
  };
}
