// Test doubles for the fireworks: a steerable random source, a fake frame
// clock and timers, a resize observer fired by hand, and a 2D context that
// records what is drawn. Imported by tests only.
import { vi } from "vitest";
import type { Environment, FrameScheduler, Timers } from "./environment";
import { FireworksEngine } from "./fireworksEngine";
import type { PartialOptions } from "./options";
import type { RandomSource } from "./utils";

/** Just below 1: the largest draw a uniform source can give. */
export const almostOne = 1 - 2 ** -40;

/** Plays back the given values, then repeats the last one. */
export function sequence(...values: number[]): RandomSource & { values: number[] } {
  const queue = [...values];
  const last = values[values.length - 1] ?? 0;
  const source = () => (queue.length > 0 ? queue.shift()! : last);
  return Object.assign(source, { values: queue });
}

/** Animation frames on a clock that moves only when told. */
export class FakeFrames implements FrameScheduler {
  time = 0;
  private nextId = 1;
  private pending = new Map<number, (time: number) => void>();

  now = () => this.time;
  request = (callback: (time: number) => void) => {
    const id = this.nextId++;
    this.pending.set(id, callback);
    return id;
  };
  cancel = (id: number) => void this.pending.delete(id);

  get pendingCount(): number {
    return this.pending.size;
  }

  /** Moves the clock on by ms and runs the callbacks that were waiting for this frame. */
  frame(ms = 1000 / 60): void {
    this.time += ms;
    const due = [...this.pending.values()];
    this.pending.clear();
    for (const callback of due) callback(this.time);
  }

  frames(count: number, ms = 1000 / 60): void {
    for (let i = 0; i < count; i++) this.frame(ms);
  }
}

export class FakeTimers implements Timers {
  time = 0;
  private nextId = 1;
  private pending = new Map<number, { at: number; callback: () => void }>();

  set = (callback: () => void, ms: number) => {
    const id = this.nextId++;
    this.pending.set(id, { at: this.time + ms, callback });
    return id;
  };
  clear = (id: number | undefined) => {
    if (id !== undefined) this.pending.delete(id);
  };

  advance(ms: number): void {
    this.time += ms;
    for (const [id, timer] of [...this.pending]) {
      if (timer.at <= this.time) {
        this.pending.delete(id);
        timer.callback();
      }
    }
  }
}

export class FakeResizeObserver {
  readonly observed = new Set<Element>();
  constructor(readonly notify: () => void) {}
  observe = (element: Element) => void this.observed.add(element);
  unobserve = (element: Element) => void this.observed.delete(element);
}

export type Recorded = { op: string; args: unknown[] };

/** A 2D context that records every call and every state assignment, in order. */
export class RecordingContext {
  readonly log: Recorded[] = [];
  private state: Record<string, unknown> = {};

  constructor() {
    const methods = ["beginPath", "moveTo", "lineTo", "stroke", "fillRect", "clearRect"];
    for (const name of methods) {
      (this as Record<string, unknown>)[name] = (...args: unknown[]) => void this.log.push({ op: name, args });
    }
    const props = ["globalCompositeOperation", "fillStyle", "strokeStyle", "lineCap", "lineJoin", "lineWidth"];
    for (const name of props) {
      Object.defineProperty(this, name, {
        get: () => this.state[name],
        set: (value: unknown) => {
          this.state[name] = value;
          this.log.push({ op: name, args: [value] });
        },
      });
    }
  }

  ops(name: string): unknown[][] {
    return this.log.filter((entry) => entry.op === name).map((entry) => entry.args);
  }

  reset(): void {
    this.log.length = 0;
  }
}

export interface Rig {
  engine: FireworksEngine;
  container: HTMLDivElement;
  ctx: RecordingContext;
  frames: FakeFrames;
  timers: FakeTimers;
  observers: FakeResizeObserver[];
  env: Environment;
  setSize(width: number, height: number): void;
}

/**
 * An engine on a container of the given size in the jsdom document, with
 * every platform dependency replaced by a fake.
 */
export function makeRig(
  options: PartialOptions = {},
  random: RandomSource = () => 0.5,
  size: { width: number; height: number } = { width: 1000, height: 800 },
  overrides: Partial<Environment> = {},
): Rig {
  const container = document.createElement("div");
  let { width, height } = size;
  Object.defineProperty(container, "clientWidth", { get: () => width });
  Object.defineProperty(container, "clientHeight", { get: () => height });
  document.body.append(container);
  const ctx = new RecordingContext();
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
    () => ctx as unknown as CanvasRenderingContext2D,
  );
  const frames = new FakeFrames();
  const timers = new FakeTimers();
  const observers: FakeResizeObserver[] = [];
  const env: Environment = {
    random,
    frames,
    timers,
    createResizeObserver: (notify) => {
      const observer = new FakeResizeObserver(notify);
      observers.push(observer);
      return observer;
    },
    createAudioContext: () => {
      throw new Error("no audio in tests");
    },
    fetch: () => Promise.reject(new Error("no network in tests")),
    ...overrides,
  };
  const engine = new FireworksEngine(container, options, env);
  return {
    engine,
    container,
    ctx,
    frames,
    timers,
    observers,
    env,
    setSize: (w, h) => {
      width = w;
      height = h;
    },
  };
}
