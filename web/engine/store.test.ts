import { describe, expect, test, vi } from "vitest";
import { createStore } from "./store";

interface Counter {
  count: number;
  label: string;
  bump: () => void;
}

function counterStore() {
  return createStore<Counter>((set) => ({
    count: 0,
    label: "start",
    bump: () => set((state) => ({ count: state.count + 1 })),
  }));
}

describe("createStore", () => {
  test("the creator's value is both the initial and the current state", () => {
    const creator = vi.fn(() => ({ n: 1 }));
    const store = createStore(creator);
    expect(creator).toHaveBeenCalledTimes(1);
    expect(creator.mock.calls[0]).toEqual([store.setState, store.getState, store]);
    expect(store.getState()).toBe(store.getInitialState());
  });

  test("a record merges shallowly into a new state; the initial state stays", () => {
    const store = counterStore();
    const initial = store.getState();
    const list = [1, 2];
    store.setState({ label: list as unknown as string });
    const next = store.getState();
    expect(next).not.toBe(initial);
    expect(next.label).toBe(list);
    expect(next.count).toBe(0);
    expect(next.bump).toBe(initial.bump);
    expect(initial.label).toBe("start");
    expect(store.getInitialState()).toBe(initial);
  });

  test("replace makes the value itself the state", () => {
    const store = counterStore();
    const replacement = { count: 5, label: "x", bump: () => {} };
    store.setState(replacement, true);
    expect(store.getState()).toBe(replacement);
  });

  test.each([
    ["an array", [1, 2]],
    ["a number", 7],
    ["null", null],
  ])("%s replaces rather than merges", (_, value) => {
    const store = createStore<unknown>(() => ({ a: 1 }));
    store.setState(value);
    expect(store.getState()).toBe(value);
  });

  test("replace: false merges even a value that would otherwise replace", () => {
    const store = createStore<{ a: number; b?: number }>(() => ({ a: 1 }));
    store.setState({ b: 2 }, false);
    expect(store.getState()).toEqual({ a: 1, b: 2 });
  });

  test("an updater sees the current state and its result is merged", () => {
    const store = counterStore();
    store.getState().bump();
    store.getState().bump();
    expect(store.getState().count).toBe(2);
  });

  test("returning the current state, or the same plain value, changes nothing and calls no listener", () => {
    const store = counterStore();
    const listener = vi.fn();
    store.subscribe(listener);
    const before = store.getState();
    store.setState((state) => state);
    store.setState(before);
    expect(store.getState()).toBe(before);
    expect(listener).not.toHaveBeenCalled();

    const numbers = createStore<number>(() => 3);
    numbers.subscribe(listener);
    numbers.setState(3);
    numbers.setState(Number.NaN);
    numbers.setState(Number.NaN);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  test("a record equal in content still makes a new state and calls the listeners", () => {
    const store = counterStore();
    const listener = vi.fn();
    store.subscribe(listener);
    const before = store.getState();
    store.setState({ count: 0 });
    expect(store.getState()).not.toBe(before);
    expect(store.getState()).toEqual(before);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  test("listeners get (new, previous) in subscription order before setState returns; once each; removable", () => {
    const store = counterStore();
    const calls: string[] = [];
    const first = vi.fn(() => calls.push("first"));
    const second = vi.fn(() => calls.push("second"));
    store.subscribe(first);
    const removeSecond = store.subscribe(second);
    store.subscribe(first);

    const previous = store.getState();
    store.getState().bump();
    expect(calls).toEqual(["first", "second"]);
    expect(first).toHaveBeenCalledWith(store.getState(), previous);
    expect(previous.count).toBe(0);

    removeSecond();
    store.getState().bump();
    expect(calls).toEqual(["first", "second", "first"]);
  });
});
