import { describe, expect, test } from "vitest";
import { FrameLoop } from "./frameLoop";
import { defaultOptions } from "./options";
import { FakeFrames } from "./celebration.fixtures";

function loop() {
  const frames = new FakeFrames();
  let renders = 0;
  const raf = new FrameLoop(defaultOptions(), () => renders++, frames);
  return { frames, raf, renders: () => renders };
}

describe("FrameLoop", () => {
  test.each([
    { display: "60 Hz", interval: 1000 / 60, frames: 120, renders: 120 },
    { display: "60 Hz running slightly fast", interval: 16.6, frames: 120, renders: 120 },
    { display: "120 Hz", interval: 1000 / 120, frames: 240, renders: 120 },
    { display: "144 Hz", interval: 1000 / 144, frames: 288, renders: 120 },
    { display: "240 Hz", interval: 1000 / 240, frames: 480, renders: 120 },
    { display: "30 Hz", interval: 1000 / 30, frames: 60, renders: 60 },
  ])("on a $display display renders $renders frames in two seconds", ({ interval, frames: count, renders }) => {
    const { frames, raf, renders: rendered } = loop();
    raf.mount();
    frames.frames(count, interval);
    // The carried remainder keeps the average on 60 a second; allow one frame of phase.
    expect(rendered()).toBeGreaterThanOrEqual(renders - 1);
    expect(rendered()).toBeLessThanOrEqual(renders);
  });

  test("a fast display whose frame pairs land just inside the tolerance still renders every other frame", () => {
    const { frames, raf, renders } = loop();
    raf.mount();
    // Pairs of 16.6 ms: short of the interval but within its 0.1 ms tolerance.
    for (let i = 0; i < 120; i++) {
      frames.frame(8.25);
      frames.frame(8.35);
    }
    expect(renders()).toBe(120);
  });

  test("a frame shorter than the interval less the 0.1 ms tolerance is skipped", () => {
    const { frames, raf, renders } = loop();
    raf.mount();
    frames.frame(16.56);
    expect(renders()).toBe(0);
    frames.frame(0.01); // 16.57 ms since the time base
    expect(renders()).toBe(1);
  });

  test("the tick grows by π/2 per rendered frame at intensity 30 and survives remounting", () => {
    const { frames, raf } = loop();
    raf.mount();
    frames.frames(4);
    expect(raf.tick).toBeCloseTo(2 * Math.PI, 9);
    raf.unmount();
    expect(frames.pendingCount).toBe(0);
    raf.mount();
    frames.frames(1);
    expect(raf.tick).toBeCloseTo(2.5 * Math.PI, 9);
  });

  test("the next frame is requested before rendering, so a throwing render does not end the loop", () => {
    const frames = new FakeFrames();
    const raf = new FrameLoop(defaultOptions(), () => { throw new Error("boom"); }, frames);
    raf.mount();
    expect(() => frames.frame()).toThrow("boom");
    expect(frames.pendingCount).toBe(1);
  });
});
