// The single game store: the board, drag and hint fields, both history stacks,
// and the actions (GameActions) that are the only way input reaches the state.
import { flipTop, withoutCard } from "./board";
import { foundationSlots, tableauColumns } from "./deal";
import type { Card } from "./deck";
import { recordHistory, redoStep, undoStep, type HistoryStacks } from "./history";
import { findHint as searchHint, type Hint } from "./hint";
import { applyMove, type MoveRequest } from "./moves";
import { fitsFoundation, fitsTableau } from "./rules";
import { takeSnapshot, type GameSnapshot } from "./snapshot";
import { createStore, type StoreApi } from "./store";

export type { Hint, HintSource, HintTarget } from "./hint";
export type { MoveRequest, PileRef, PileType } from "./moves";
export { isWon } from "./rules";

/** How long a hint stays on show. */
export const hintDurationMs = 1500;

export interface GameData extends GameSnapshot, HistoryStacks {
  /** Ids of the cards being dragged; the pile views leave them out. */
  readonly draggingIds: readonly string[];
  /** The hint on show, if any. */
  readonly hint: Hint | null;
}

export interface GameActions {
  /** Installs a deal; the waste starts at the stock's last card. Not undoable. */
  initializeGame(deal: GameSnapshot): void;
  /** Turns the next stock card onto the waste. */
  nextStockCard(): void;
  /** Starts a new pass through the stock. */
  resetStockCycle(): void;
  /** Turns the column's top card face up. Not recorded. */
  flipTopTableauCard(column: number): void;
  removeCardFromAll(id: string): void;
  canPlaceOnTableau(card: Card, column: number): boolean;
  canPlaceOnFoundation(card: Card, slot: number): boolean;
  /** Carries out a legal move; anything else is silently refused. */
  moveCards(request: MoveRequest): void;
  findHint(): Hint | null;
  /** Shows the first legal move for a while. */
  showHint(): void;
  setDraggingIds(ids: readonly string[]): void;
  clearDraggingIds(): void;
  undo(): void;
  setHint(hint: Hint): void;
  clearHint(): void;
  redo(): void;
}

export type GameState = GameData & GameActions;

export type GameStore = StoreApi<GameState>;

export interface GameStoreOptions {
  /** Schedules the hint's removal; tests pass a fake clock. */
  setTimeout?: (callback: () => void, ms: number) => unknown;
}

const emptyColumns = (count: number): (readonly Card[])[] => Array.from({ length: count }, () => []);

export function createGameStore(options: GameStoreOptions = {}): GameStore {
  // Read at call time so that a clock replaced after the store was built is used.
  const schedule = options.setTimeout ?? ((callback: () => void, ms: number) => globalThis.setTimeout(callback, ms));

  return createStore<GameState>((set, get) => {
    // Recording actions take the snapshot before they change anything and
    // record it in an update of its own, before the board update.
    const record = (snapshot: GameSnapshot) => set((state) => recordHistory(state, snapshot));

    return {
      stock: [],
      stockIndex: 0,
      tableau: emptyColumns(tableauColumns),
      foundations: emptyColumns(foundationSlots),
      draggingIds: [],
      history: [],
      future: [],
      hint: null,

      initializeGame(deal) {
        set({
          stock: deal.stock,
          stockIndex: deal.stock.length - 1,
          tableau: deal.tableau,
          foundations: deal.foundations,
          history: [],
          future: [],
          hint: null,
        });
      },

      nextStockCard() {
        if (get().stock.length === 0) return;
        record(takeSnapshot(get()));
        set((state) => ({ stockIndex: Math.max(state.stockIndex - 1, 0) }));
      },

      resetStockCycle() {
        record(takeSnapshot(get()));
        set((state) => ({ stockIndex: state.stock.length - 1 }));
      },

      flipTopTableauCard(column) {
        set((state) => {
          const tableau = flipTop(state.tableau, column);
          return tableau === undefined ? state : { tableau };
        });
      },

      removeCardFromAll(id) {
        set((state) => withoutCard(state, id));
      },

      canPlaceOnTableau(card, column) {
        return fitsTableau(get().tableau[column], card);
      },

      canPlaceOnFoundation(card, slot) {
        return fitsFoundation(get().foundations[slot], slot, card);
      },

      moveCards(request) {
        if (!request?.cards?.length) return;
        const before = get();
        const change = applyMove(before, request);
        if (change === undefined) return;
        record(takeSnapshot(before));
        set(change);
      },

      findHint() {
        return searchHint(get());
      },

      showHint() {
        const hint = searchHint(get());
        if (hint === null) return;
        set({ hint });
        schedule(() => {
          // Only this press's record is removed: a later press or a new deal
          // put a different record (or none) in its place.
          if (get().hint === hint) set({ hint: null });
        }, hintDurationMs);
      },

      setDraggingIds(ids) {
        set({ draggingIds: ids });
      },

      clearDraggingIds() {
        set({ draggingIds: [] });
      },

      undo() {
        set((state) => undoStep(state) ?? state);
      },

      setHint(hint) {
        set({ hint });
      },

      clearHint() {
        set({ hint: null });
      },

      redo() {
        set((state) => redoStep(state) ?? state);
      },
    };
  });
}

/** The store of the page, made once when the game's script loads. */
export const gameStore: GameStore = createGameStore();
