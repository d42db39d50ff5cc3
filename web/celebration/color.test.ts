import { describe, expect, test } from "vitest";
import { hslaColor } from "./color";

describe("hslaColor", () => {
  test.each([
    [[210, 65, 0.42], "hsla(210, 100%, 65%, 0.42)"],
    [[0, 0, 0], "hsla(0, 100%, 0%, 0)"],
    [[360, 100, 1], "hsla(360, 100%, 100%, 1)"],
    [[12, 33.5], "hsla(12, 100%, 33.5%, 1)"],
    [[0.1 + 0.2, 50, 1 / 3], "hsla(0.30000000000000004, 100%, 50%, 0.3333333333333333)"],
  ])("%j gives %s", (args, expected) => {
    expect(hslaColor(...(args as [number, number, number?]))).toBe(expected);
  });

  test.each([
    [[361, 50], "Expected hue 0-360 range, got `361`"],
    [[-1, 50], "Expected hue 0-360 range, got `-1`"],
    [[0, 100.5], "Expected lightness 0-100 range, got `100.5`"],
    [[0, -2], "Expected lightness 0-100 range, got `-2`"],
    [[0, 50, 1.01], "Expected alpha 0-1 range, got `1.01`"],
    [[0, 50, -0.25], "Expected alpha 0-1 range, got `-0.25`"],
    // Hue first, then lightness, then alpha.
    [[400, 200, 5], "Expected hue 0-360 range, got `400`"],
    [[10, 200, 5], "Expected lightness 0-100 range, got `200`"],
  ])("%j throws %s", (args, message) => {
    expect(() => hslaColor(...(args as [number, number, number?]))).toThrow(
      new RangeError(message),
    );
  });
});
