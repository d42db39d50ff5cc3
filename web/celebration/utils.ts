// Small numeric and record helpers shared by every part of the fireworks.
import type { RandomSource } from "../engine/deal";

// The fireworks draw from the same kind of source as the deal.
export type { RandomSource };

// Read Math.random at call time rather than capturing it, so a page that
// swaps the global generator is honoured.
const platformRandom: RandomSource = () => Math.random();

/** The absolute value of the floor: counts and trail lengths given as any number. */
export function absFloor(value: number): number {
  return Math.abs(Math.floor(value));
}

/** A real from min (included) to max (excluded). */
export function randomBetween(min: number, max: number, random: RandomSource = platformRandom): number {
  return random() * (max - min) + min;
}

/**
 * A whole number from min to max, both ends included, for whole bounds with
 * min ≤ max. Other bounds are used as they stand.
 */
export function randomIntInclusive(min: number, max: number, random: RandomSource = platformRandom): number {
  return Math.floor(randomBetween(min, max + 1, random));
}

export function pointDistance(x1: number, y1: number, x2: number, y2: number): number {
  return Math.hypot(x2 - x1, y2 - y1);
}

/** True for records built from literals or JSON, not for arrays, class instances or null. */
export function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (value === null || typeof value !== "object") return false;
  let proto: unknown;
  try {
    proto = Object.getPrototypeOf(value);
  } catch {
    // A proxy may refuse to reveal its prototype; fall back to the string tag.
    return Object.prototype.toString.call(value) === "[object Object]";
  }
  return proto === Object.prototype || proto === null;
}

// Keys that could reach an object's prototype chain when assigned; options
// may come from parsed JSON, so they are never copied.
const skippedKeys = new Set(["__proto__", "constructor", "prototype"]);

/**
 * Deep merge into a fresh record: later arguments win, arrays are replaced
 * whole (the same array), plain records are merged key by key.
 */
export function mergeOptions(...sources: unknown[]): Record<string, unknown> {
  const result: Record<string, unknown> = {};
  for (const source of sources) {
    if (source === null || typeof source !== "object") continue;
    for (const key of Object.keys(source)) {
      if (skippedKeys.has(key)) continue;
      const next = (source as Record<string, unknown>)[key];
      const current = result[key];
      if (Array.isArray(current) && Array.isArray(next)) {
        result[key] = next;
      } else if (isPlainObject(current) && isPlainObject(next)) {
        result[key] = mergeOptions(current, next);
      } else {
        result[key] = next;
      }
    }
  }
  return result;
}
