import { describe, expect, test } from "vitest";
import { backgroundPlacement, backgroundUrl, blurAndTint, boxWidths } from "./pageBackdrop";

/** A grey image `width` × `height` with `shade(x, y)` as every channel. */
function image(width: number, height: number, shade: (x: number, y: number) => number): Uint8ClampedArray {
  const pixels = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = (y * width + x) * 4;
      pixels.fill(shade(x, y), at, at + 3);
      pixels[at + 3] = 255;
    }
  }
  return pixels;
}

const red = (pixels: Uint8ClampedArray, width: number, x: number, y: number) => pixels[(y * width + x) * 4]!;

describe("boxWidths", () => {
  test.each([2.5, 5, 12])("three odd widths whose variance is that of a Gaussian of sigma %s", (sigma) => {
    const widths = boxWidths(sigma);
    expect(widths.every((width) => width % 2 === 1)).toBe(true);
    // A box of width w has variance (w² − 1) / 12; three in a row add up.
    const variance = widths.reduce((sum, width) => sum + (width * width - 1) / 12, 0);
    expect(Math.abs(Math.sqrt(variance) - sigma) / sigma).toBeLessThan(0.12);
  });
});

describe("blurAndTint", () => {
  test("fine stripes become an even grey, darkened by the tint", () => {
    const [width, height] = [30, 64];
    const pixels = image(width, height, (_, y) => (y % 2 === 0 ? 0 : 255));
    blurAndTint(pixels, width, height, 5, 0.45);
    // Away from the mirrored edges, where two rows of one shade meet.
    const shades = Array.from({ length: 24 }, (_, k) => red(pixels, width, 15, 20 + k));
    for (const shade of shades) expect(Math.abs(shade - 127.5 * 0.55)).toBeLessThan(3);
    // Opaque in, opaque out.
    expect(pixels[3]).toBe(255);
  });

  test("the edges are mirrored: a flat image stays flat to its borders", () => {
    const [width, height] = [20, 12];
    const pixels = image(width, height, () => 200);
    blurAndTint(pixels, width, height, 5, 0);
    for (const [x, y] of [[0, 0], [19, 11], [10, 0], [0, 6]] as const) expect(red(pixels, width, x, y)).toBe(200);
  });

  test("a step is spread across about a sigma each side, brightness kept", () => {
    const [width, height] = [60, 4];
    const pixels = image(width, height, (x) => (x < 30 ? 0 : 240));
    const before = pixels.reduce((sum, value, i) => (i % 4 === 0 ? sum + value : sum), 0);
    blurAndTint(pixels, width, height, 4, 0);
    const after = pixels.reduce((sum, value, i) => (i % 4 === 0 ? sum + value : sum), 0);
    expect(Math.abs(after - before) / before).toBeLessThan(0.01);
    // Near the middle of the step: half-way; a few sigmas off: untouched.
    expect(Math.abs(red(pixels, width, 30, 1) - 120)).toBeLessThan(20);
    expect(red(pixels, width, 26, 1)).toBeGreaterThan(30);
    expect(red(pixels, width, 5, 1)).toBe(0);
    expect(red(pixels, width, 55, 1)).toBe(240);
  });
});

describe("backgroundPlacement", () => {
  test.each([
    // The felt (1920 × 1080) on the board's padding box at 800 px: the height decides.
    { area: { left: 13, top: 5, width: 764, height: 840 }, size: "cover", expected: { left: 13, top: 5, width: 1493.33, height: 840 } },
    // A wide box: the width decides.
    { area: { left: 0, top: 0, width: 3840, height: 100 }, size: "cover", expected: { left: 0, top: 0, width: 3840, height: 2160 } },
    // Anything but cover: the image's own size from the corner.
    { area: { left: 2, top: 3, width: 10, height: 10 }, size: "auto", expected: { left: 2, top: 3, width: 1920, height: 1080 } },
  ])("$size over $area.width × $area.height", ({ area, size, expected }) => {
    const place = backgroundPlacement(area, { width: 1920, height: 1080 }, size);
    expect(place.left).toBe(expected.left);
    expect(place.top).toBe(expected.top);
    expect(place.width).toBeCloseTo(expected.width, 1);
    expect(place.height).toBeCloseTo(expected.height, 1);
  });
});

test.each([
  ['url("/paper.png")', "/paper.png"],
  ["url(data:image/png;base64,AAAA)", "data:image/png;base64,AAAA"],
  ["none", null],
  ["linear-gradient(red, blue)", null],
  ['url("/a.png"), url("/b.png")', null],
])("backgroundUrl(%s)", (value, expected) => {
  expect(backgroundUrl(value)).toBe(expected);
});
