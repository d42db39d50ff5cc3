import { describe, expect, test } from "vitest";
import { absFloor, isPlainObject, mergeOptions, randomIntInclusive } from "./utils";
import { almostOne } from "./celebration.fixtures";

describe("number helpers", () => {
  test.each([
    [3.7, 3],
    [-3.7, 4],
    [0, 0],
    [-0.2, 1],
  ])("absFloor(%d) = %d", (value, expected) => {
    expect(absFloor(value)).toBe(expected);
  });

  test.each([
    [30, 60, 0, 30],
    [30, 60, almostOne, 60],
    [0, 0, almostOne, 0],
    [1, 10, 0.5, 6],
  ])("randomIntInclusive(%d, %d) with draw %d gives %d", (min, max, r, expected) => {
    expect(randomIntInclusive(min, max, () => r)).toBe(expected);
  });
});

describe("isPlainObject", () => {
  test.each([
    [{}, true],
    [Object.create(null), true],
    [JSON.parse('{"a":1}'), true],
    [[], false],
    [null, false],
    [new Date(0), false],
    [new (class Thing {})(), false],
    ["text", false],
  ])("%o → %s", (value, expected) => {
    expect(isPlainObject(value)).toBe(expected);
  });

  test("a proxy that hides its prototype is judged by its string tag", () => {
    const hidden = new Proxy({}, { getPrototypeOf: () => { throw new Error("hidden"); } });
    expect(isPlainObject(hidden)).toBe(true);
  });
});

describe("mergeOptions", () => {
  test("merges records deeply into fresh records without touching the inputs", () => {
    const first = { hue: { min: 0, max: 360 }, opacity: 0.5 };
    const second = { hue: { max: 120 } };
    const merged = mergeOptions(first, second);
    expect(merged).toEqual({ hue: { min: 0, max: 120 }, opacity: 0.5 });
    expect(merged.hue).not.toBe(first.hue);
    expect(first.hue).toEqual({ min: 0, max: 360 });
  });

  test("a list replaces the old one whole, as the same array", () => {
    const files = ["boom.mp3"];
    const merged = mergeOptions({ sound: { files: ["a.mp3", "b.mp3", "c.mp3"] } }, { sound: { files } });
    expect((merged.sound as { files: string[] }).files).toBe(files);
  });

  test("values that are not both records or both lists are replaced", () => {
    expect(mergeOptions({ a: { b: 1 } }, { a: 5 }, { c: [1] }, { c: { d: 2 } })).toEqual({ a: 5, c: { d: 2 } });
  });

  test.each([
    ['{"__proto__": {"polluted": true}}'],
    ['{"hue": {"__proto__": {"polluted": true}, "max": 9}}'],
    ['{"constructor": {"prototype": {"polluted": true}}}'],
    ['{"mouse": {"prototype": 1, "constructor": 2}}'],
  ])("skips prototype keys at every depth: %s", (json) => {
    const merged = mergeOptions({ hue: { min: 0, max: 360 }, mouse: { click: false } }, JSON.parse(json));
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(Object.getPrototypeOf(merged)).toBe(Object.prototype);
    expect(Object.getPrototypeOf(merged.hue)).toBe(Object.prototype);
    expect(Object.keys(merged.mouse as object)).toEqual(["click"]);
    expect(Object.hasOwn(merged, "constructor")).toBe(false);
    expect((merged.hue as { polluted?: boolean }).polluted).toBeUndefined();
  });
});
