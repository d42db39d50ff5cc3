// The engine's public surface.
export * from "./cards";
export { createStore, type Listener, type SetState, type StateChange, type StateCreator, type StoreApi } from "./store";
export {
  createGameStore,
  gameStore,
  hintDurationMs,
  isWon,
  type GameActions,
  type GameData,
  type GameState,
  type GameStore,
  type GameStoreOptions,
  type Hint,
  type HintSource,
  type HintTarget,
  type MoveRequest,
  type PileRef,
  type PileType,
} from "./gameStore";
export { applyMove, type BoardChange } from "./moves";
export { findHint } from "./hint";
export { fitsFoundation, fitsTableau } from "./rules";
export { recordHistory, redoStep, undoStep, type HistoryStacks } from "./history";
