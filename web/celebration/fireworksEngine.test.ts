// @vitest-environment jsdom
import { afterEach, describe, expect, test, vi } from "vitest";
import type { RocketTrace } from "./rocketTrace";
import { almostOne, makeRig, type Rig } from "./celebration.fixtures";
import { framesToClear } from "./inkedArea";

afterEach(() => {
  vi.restoreAllMocks();
  document.body.replaceChildren();
});

/** Runs frames and reports on which rendered frame each new rocket appeared. */
function watchLaunches(rig: Rig, frameCount: number) {
  const seen = new WeakSet<RocketTrace>();
  for (const trace of rig.engine.traces) seen.add(trace);
  const launchFrames: number[] = [];
  let maxSparks = 0;
  for (let frame = 1; frame <= frameCount; frame++) {
    rig.frames.frame();
    const newest = rig.engine.traces.at(-1);
    if (newest && !seen.has(newest)) {
      seen.add(newest);
      launchFrames.push(frame);
    }
    maxSparks = Math.max(maxSparks, rig.engine.explosions.length);
  }
  return { launchFrames, maxSparks };
}

describe("rocket launches", () => {
  test.each([
    { r: 0, target: [50, 50], hue: 0 },
    { r: 0.5, target: [475, 225], hue: 180 },
    { r: almostOne, target: [900, 400], hue: 360 },
  ])("on a 1000 × 800 canvas with draws of $r a rocket rises from (500, 800) towards $target", ({ r, target, hue }) => {
    const { engine } = makeRig({}, () => r);
    engine.launch(1);
    const rocket = engine.traces[0]!;
    expect([rocket.sx, rocket.sy]).toEqual([500, 800]);
    expect([rocket.dx, rocket.dy]).toEqual(target);
    expect(rocket.hue).toBe(hue);
  });

  test.each([
    // The threshold is drawn from 30 to 60; the tick grows by π/2 per frame.
    { r: 0, gap: 20 },
    { r: almostOne, gap: 39 },
  ])("at 60 frames a second, with draws of $r, rockets follow each other every $gap frames", ({ r, gap }) => {
    const rig = makeRig({}, () => r);
    rig.engine.start();
    const { launchFrames } = watchLaunches(rig, 200);
    // The first frame after start sees a tick of 0, so the first rocket waits one frame more.
    expect(launchFrames[0]).toBe(gap + 1);
    const gaps = launchFrames.slice(1).map((frame, i) => frame - launchFrames[i]!);
    expect(gaps.length).toBeGreaterThanOrEqual(3);
    expect(new Set(gaps)).toEqual(new Set([gap]));
  });

  test("a burst adds 50 sparks of the rocket's hue at the target itself", () => {
    const rig = makeRig({}, () => 0.3);
    rig.engine.launch(1);
    const rocket = rig.engine.traces[0]!;
    while (rig.engine.traces.length > 0) rig.frames.frame();
    expect(rig.engine.explosions).toHaveLength(50);
    for (const spark of rig.engine.explosions) {
      expect(spark.hue).toBe(rocket.hue);
      // Drawn and stepped once in the burst's frame: the oldest position is the burst point.
      expect(spark.coordinates.at(-1)).toEqual([rocket.dx, rocket.dy]);
    }
  });

  test.each([
    { when: "on a stopped engine", startFirst: false },
    { when: "during the continuous display", startFirst: true },
  ])("launch(3) $when shows three rockets and their bursts, then stops by itself", ({ startFirst }) => {
    const rig = makeRig({}, () => 0.42);
    if (startFirst) rig.engine.start();
    rig.engine.launch(3);
    expect(rig.engine.isRunning).toBe(true);
    expect(rig.engine.traces).toHaveLength(3);
    const { launchFrames, maxSparks } = watchLaunches(rig, 400);
    expect(launchFrames).toEqual([]);
    expect(maxSparks).toBe(150);
    expect(rig.engine.isRunning).toBe(false);
    expect(rig.engine.waitStopRaf).toBeNull();
    rig.frames.frame();
    expect(rig.frames.pendingCount).toBe(0);
  });

  test("while the pointer is held with click aiming on, a rocket is forced towards it", () => {
    const rig = makeRig({ mouse: { click: true } }, () => 0.5);
    rig.engine.start();
    rig.engine.canvas.dispatchEvent(new PointerEvent("pointerdown", { clientX: 300, clientY: 200 }));
    rig.frames.frame();
    expect(rig.engine.traces.map((t) => [t.dx, t.dy])).toEqual([[300, 200]]);
  });

  test("with the defaults the pointer is ignored", () => {
    const rig = makeRig({}, () => 0.5);
    rig.engine.start();
    rig.engine.canvas.dispatchEvent(new PointerEvent("pointerdown", { clientX: 300, clientY: 200 }));
    rig.frames.frame();
    expect(rig.engine.mouse.x).toBeUndefined();
    expect(rig.engine.traces).toEqual([]);
  });
});

describe("render", () => {
  test("fades with destination-out where the last frame drew, then draws each rocket as one segment with lighter blending", () => {
    const rig = makeRig({ opacity: 0.25 }, () => 0);
    rig.engine.launch(1);
    rig.frames.frame();
    rig.ctx.reset();
    rig.frames.frame();
    // The first frame drew the rocket where it stood, (500, 800), at width 1;
    // the fade covers that, widened for the line's edges and cut at the canvas.
    expect(rig.ctx.log.slice(0, 11)).toEqual([
      { op: "globalCompositeOperation", args: ["destination-out"] },
      { op: "fillStyle", args: ["rgba(0, 0, 0, 0.25)"] },
      { op: "fillRect", args: [497, 797, 6, 3] },
      { op: "globalCompositeOperation", args: ["lighter"] },
      { op: "lineCap", args: ["round"] },
      { op: "lineJoin", args: ["round"] },
      { op: "lineWidth", args: [1] },
      { op: "beginPath", args: [] },
      { op: "moveTo", args: [500, 800] },
      { op: "lineTo", args: [expect.closeTo(494.6, 1), expect.closeTo(791, 1)] },
      { op: "strokeStyle", args: ["hsla(0, 100%, 50%, 1)"] },
    ]);
  });

  test("fades nothing before the first rocket, and nothing once the last spark has faded", () => {
    const rig = makeRig({ delay: { min: 30, max: 30 } }, () => 0);
    rig.engine.start();
    while (rig.engine.traces.length === 0) rig.frames.frame();
    expect(rig.ctx.ops("fillRect")).toEqual([]);
    rig.engine.updateOptions({ delay: { min: 1e9, max: 1e9 } });
    while (rig.engine.traces.length > 0 || rig.engine.explosions.length > 0) rig.frames.frame();
    rig.frames.frames(framesToClear(0.5));
    rig.ctx.reset();
    rig.frames.frames(3);
    expect(rig.ctx.ops("fillRect")).toEqual([]);
    expect(rig.ctx.ops("globalCompositeOperation")).toHaveLength(6);
  });

  test("does nothing while paused, and resumes on a second pause", () => {
    const rig = makeRig();
    rig.engine.start();
    rig.engine.pause();
    expect(rig.engine.isRunning).toBe(false);
    expect(rig.frames.pendingCount).toBe(0);
    rig.engine.render();
    expect(rig.ctx.log).toEqual([]);
    rig.engine.pause();
    rig.frames.frame();
    expect(rig.ctx.ops("globalCompositeOperation")).toEqual([["destination-out"], ["lighter"]]);
  });
});

describe("lifecycle", () => {
  test("start on a running engine and stop on a stopped one change nothing", () => {
    const rig = makeRig();
    rig.engine.stop();
    expect(rig.ctx.ops("clearRect")).toEqual([]);
    rig.engine.start();
    rig.engine.start();
    expect(rig.frames.pendingCount).toBe(1);
    expect(rig.observers).toHaveLength(1);
    expect([...rig.observers[0]!.observed]).toEqual([rig.container]);
  });

  test("stop drops every rocket and spark, clears the canvas and ends the loop and the watching", () => {
    const rig = makeRig({}, () => 0.3);
    rig.engine.start();
    rig.engine.launch(2);
    while (rig.engine.explosions.length === 0) rig.frames.frame();
    rig.engine.stop();
    expect(rig.engine.traces).toEqual([]);
    expect(rig.engine.explosions).toEqual([]);
    expect(rig.ctx.ops("clearRect")).toEqual([[0, 0, 1000, 800]]);
    expect(rig.observers[0]!.observed.size).toBe(0);
    expect(rig.container.querySelectorAll("canvas")).toHaveLength(1);
    const fillsAfterStop = rig.ctx.ops("fillRect").length;
    rig.frames.frames(5);
    expect(rig.ctx.ops("fillRect")).toHaveLength(fillsAfterStop);
  });

  test("stop(true) detaches the canvas and a later start makes a new one in the container", () => {
    const rig = makeRig();
    rig.engine.start();
    const first = rig.engine.canvas;
    rig.engine.stop(true);
    expect(first.isConnected).toBe(false);
    rig.engine.start();
    expect(rig.engine.canvas).not.toBe(first);
    expect([...rig.container.children]).toEqual([rig.engine.canvas]);
  });

  test("waitStop on a stopped engine completes at once", async () => {
    const rig = makeRig();
    await expect(rig.engine.waitStop()).resolves.toBeUndefined();
  });

  test("the canvas is as large as the container and follows it 100 ms after the last size change", () => {
    const rig = makeRig({}, () => almostOne);
    expect([rig.engine.canvas.width, rig.engine.canvas.height]).toEqual([1000, 800]);
    rig.engine.start();
    rig.setSize(600, 400);
    const observer = rig.observers[0]!;
    observer.notify();
    rig.timers.advance(60);
    observer.notify();
    rig.timers.advance(99);
    expect(rig.engine.canvas.width).toBe(1000);
    rig.timers.advance(1);
    expect([rig.engine.canvas.width, rig.engine.canvas.height]).toEqual([600, 400]);
    expect(rig.engine.currentOptions.boundaries).toEqual({ x: 50, y: 50, width: 600, height: 400 });
    rig.engine.launch(1);
    const rocket = rig.engine.traces.at(-1)!;
    expect([rocket.sx, rocket.sy, rocket.dx, rocket.dy]).toEqual([300, 400, 500, 200]);
  });
});

describe("options", () => {
  test("updateOptions merges a partial record, replaces lists and ignores prototype keys", () => {
    const rig = makeRig();
    const files = ["pop.mp3"];
    rig.engine.updateOptions({ hue: { max: 120 }, sound: { files } });
    rig.engine.updateOptions(JSON.parse('{"__proto__": {"opacity": 1}, "delay": {"__proto__": {"min": 0}}}'));
    const opts = rig.engine.currentOptions;
    expect(opts.hue).toEqual({ min: 0, max: 120 });
    expect(opts.sound.files).toBe(files);
    expect(opts.sound.volume).toEqual({ min: 4, max: 8 });
    expect(opts.opacity).toBe(0.5);
    expect(opts.delay).toEqual({ min: 30, max: 60 });
    expect(Object.getPrototypeOf(opts.delay)).toBe(Object.prototype);
  });

  test("the helpers see later option updates", () => {
    const rig = makeRig();
    rig.engine.updateOptions({ autoresize: false });
    rig.engine.start();
    expect(rig.observers[0]!.observed.size).toBe(0);
  });
});

describe("sound", () => {
  function fakeAudio() {
    return {
      decodeAudioData: vi.fn(async () => ({}) as AudioBuffer),
      createBufferSource: vi.fn(),
      createGain: vi.fn(),
      destination: {},
    };
  }

  test("stays silent and fetches nothing while off; switched on, loading starts at the next burst", async () => {
    const audio = fakeAudio();
    const fetch = vi.fn(async (_file: string) => new Response(new ArrayBuffer(4)));
    const createAudioContext = vi.fn(() => audio as unknown as AudioContext);
    const rig = makeRig({}, () => 0.3, undefined, { fetch, createAudioContext });
    rig.engine.launch(1);
    while (rig.engine.traces.length > 0) rig.frames.frame();
    expect(createAudioContext).not.toHaveBeenCalled();
    expect(fetch).not.toHaveBeenCalled();

    rig.engine.updateOptions({ sound: { enabled: true } });
    rig.engine.launch(1);
    while (rig.engine.traces.length > 0) rig.frames.frame();
    expect(createAudioContext).toHaveBeenCalledTimes(1);
    expect(audio.createBufferSource).not.toHaveBeenCalled();
    await vi.waitFor(() => expect(rig.engine.sound.buffers).toHaveLength(3));
    expect(fetch.mock.calls.map(([file]) => file)).toEqual(["explosion0.mp3", "explosion1.mp3", "explosion2.mp3"]);
  });
});
