// What the fireworks take from the platform, gathered in one place so tests
// can hand in a fixed random source, a fake clock and fake observers.
import type { RandomSource } from "./utils";

export interface FrameScheduler {
  /** High-resolution time in milliseconds, on the same base as frame times. */
  now(): number;
  request(callback: (time: number) => void): number;
  cancel(id: number): void;
}

export interface Timers {
  set(callback: () => void, ms: number): number;
  clear(id: number | undefined): void;
}

export interface Environment {
  random: RandomSource;
  frames: FrameScheduler;
  timers: Timers;
  createResizeObserver(callback: () => void): Pick<ResizeObserver, "observe" | "unobserve">;
  createAudioContext(): AudioContext;
  fetch(url: string): Promise<Response>;
}

// Every default reads its global at call time, so the module can be loaded
// where a global is missing and a page that replaces one is honoured.
export function platformEnvironment(): Environment {
  return {
    random: () => Math.random(),
    frames: {
      now: () => performance.now(),
      request: (callback) => requestAnimationFrame(callback),
      cancel: (id) => cancelAnimationFrame(id),
    },
    timers: {
      set: (callback, ms) => window.setTimeout(callback, ms),
      clear: (id) => window.clearTimeout(id),
    },
    createResizeObserver: (callback) => new ResizeObserver(() => callback()),
    createAudioContext: () => new AudioContext(),
    fetch: (url) => fetch(url),
  };
}
