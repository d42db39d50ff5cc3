// Connects views to the engine's stores: a view re-renders exactly when the
// value its selector picks out is no longer the identical value.
import { useSyncExternalStore } from "preact/compat";
import { useMemo } from "preact/hooks";
import { gameStore, type GameState } from "../engine/gameStore";
import type { StoreApi } from "../engine/store";

/**
 * A selector wrapped so that it answers the same state with the same value.
 * useSyncExternalStore asks for the snapshot more than once per state and
 * takes a different answer for a change, so a selector that builds a new value
 * (an array, a record) must not be re-run for the same state.
 */
function memoizeSelector<T, U>(selector: (state: T) => U): (state: T) => U {
  let known: { state: T; value: U } | undefined;
  return (state) => {
    if (known !== undefined && Object.is(known.state, state)) return known.value;
    known = { state, value: selector(state) };
    return known.value;
  };
}

export function useStore<T, U>(store: StoreApi<T>, selector: (state: T) => U): U {
  const select = useMemo(() => memoizeSelector(selector), [selector]);
  const selectInitial = useMemo(() => memoizeSelector(selector), [selector]);
  return useSyncExternalStore(
    store.subscribe,
    () => select(store.getState()),
    // Before the store is live (server render, hydration) views see the empty board.
    () => selectInitial(store.getInitialState()),
  );
}

/** A slice of the page's game store, e.g. `useGameStore((s) => s.tableau[3])`. */
export function useGameStore<U>(selector: (state: GameState) => U): U {
  return useStore(gameStore, selector);
}
