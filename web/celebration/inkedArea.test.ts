import fc from "fast-check";
import { describe, expect, test } from "vitest";
import { framesToClear, InkedArea } from "./inkedArea";

// One fade of an 8-bit channel under destination-out with the given source
// alpha, the ways canvases round it.
const roundings = {
  nearest: (value: number, keep: number) => Math.round((value * keep) / 255),
  down: (value: number, keep: number) => Math.floor((value * keep) / 255),
  up: (value: number, keep: number) => Math.ceil((value * keep) / 255),
};

describe("framesToClear", () => {
  test.each(Object.keys(roundings) as (keyof typeof roundings)[])(
    "is enough fades for a full pixel to reach a value the fade leaves alone, rounding %s",
    (mode) => {
      fc.assert(
        fc.property(fc.double({ min: 0.01, max: 1, noNaN: true }), (opacity) => {
          const keep = 255 - Math.round(opacity * 255);
          let value = 255;
          let fades = 0;
          for (let next = roundings[mode](value, keep); next !== value; next = roundings[mode](value, keep)) {
            value = next;
            fades++;
          }
          expect(fades).toBeLessThanOrEqual(framesToClear(opacity));
        }),
      );
    },
  );

  test("never clears at an opacity of zero or less", () => {
    expect(framesToClear(0)).toBe(Infinity);
    expect(framesToClear(-1)).toBe(Infinity);
  });
});

describe("InkedArea", () => {
  const drawn = (frames: [number, number, number, number, number][][]) => {
    const area = new InkedArea();
    for (const lines of frames) {
      for (const line of lines) area.addLine(...line);
      area.endFrame();
    }
    return area;
  };

  test.each([
    { name: "one line, widened by half its width and the edge", frames: [[[10, 20, 30, 40, 2]]], rect: [7, 17, 26, 26] },
    { name: "lines of several frames, as one rectangle", frames: [[[10, 10, 12, 12, 0]], [], [[50, 60, 50, 60, 0]]], rect: [8, 8, 44, 54] },
    { name: "cut at the canvas's edges", frames: [[[-40, 95, 30, 140, 4]]], rect: [0, 91, 34, 9] },
    { name: "nothing drawn", frames: [[], []], rect: null },
    { name: "drawn wholly outside the canvas", frames: [[[200, 200, 210, 210, 1]]], rect: null },
  ] as const)("fades $name", ({ frames, rect }) => {
    const area = drawn(frames as unknown as [number, number, number, number, number][][]);
    expect(area.fadeRect(0.5, 100, 100)).toEqual(rect);
  });

  test("forgets a frame once its ink has faded, and everything on reset", () => {
    const area = drawn([[[10, 10, 20, 20, 0]], [[60, 60, 70, 70, 0]]]);
    for (let i = 1; i < framesToClear(0.5); i++) area.endFrame();
    expect(area.fadeRect(0.5, 100, 100)).toEqual([58, 58, 14, 14]);
    area.endFrame();
    expect(area.fadeRect(0.5, 100, 100)).toBeNull();
    const again = drawn([[[10, 10, 20, 20, 0]]]);
    again.reset();
    expect(again.fadeRect(0.5, 100, 100)).toBeNull();
  });

  test("fades the whole canvas when the opacity is too low to track", () => {
    expect(drawn([]).fadeRect(0.001, 100, 80)).toEqual([0, 0, 100, 80]);
    expect(drawn([]).fadeRect(0, 100, 80)).toEqual([0, 0, 100, 80]);
  });
});
