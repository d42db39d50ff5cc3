// A small observable store: one state value, synchronous updates, and
// listeners called in the order they subscribed. Knows nothing of the game.

export type Listener<T> = (state: T, previous: T) => void;

/** A new value, or an updater that computes it from the current state. */
export type StateChange<T, V> = V | ((state: T) => V);

export interface SetState<T> {
  /** Merges a record into the state (shallow); any other value replaces it. */
  (change: StateChange<T, T | Partial<T>>, replace?: false): void;
  /** Makes the value itself the new state. */
  (change: StateChange<T, T>, replace: true): void;
}

export interface StoreApi<T> {
  setState: SetState<T>;
  getState: () => T;
  /** The value the creator returned when the store was built. */
  getInitialState: () => T;
  /** Adds a listener; the returned function removes it again. */
  subscribe: (listener: Listener<T>) => () => void;
}

export type StateCreator<T> = (setState: SetState<T>, getState: () => T, store: StoreApi<T>) => T;

function isRecord(value: unknown): value is object {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function createStore<T>(creator: StateCreator<T>): StoreApi<T> {
  // A set keeps insertion order for the calls and holds a listener once even
  // when it subscribes twice.
  const listeners = new Set<Listener<T>>();
  let state: T;
  let initialState: T;

  const setState = ((change: StateChange<T, T | Partial<T>>, replace?: boolean): void => {
    const next =
      typeof change === "function" ? (change as (current: T) => T | Partial<T>)(state) : change;
    // Returning the current state is how an updater says "nothing changed":
    // no new state and no listener call.
    if (Object.is(next, state)) return;
    const previous = state;
    const merge = replace === undefined ? isRecord(next) : !replace;
    state = merge ? { ...previous, ...next } : (next as T);
    for (const listener of listeners) listener(state, previous);
  }) as SetState<T>;

  const getState = (): T => state;

  const subscribe = (listener: Listener<T>): (() => void) => {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  };

  const store: StoreApi<T> = { setState, getState, getInitialState: () => initialState, subscribe };
  initialState = creator(setState, getState, store);
  state = initialState;
  return store;
}
