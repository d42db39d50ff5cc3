// The measure of imageDifference.ts on small drawn scenes: it must pass what
// two engines draw differently on their own (text from two rasterisers, an
// image scaled with another filter, an edge a pixel off) and fail the faults
// a page can have (a blur, a shadow or a colour missing, a box moved).
import { describe, expect, test } from "vitest";
import {
  compare,
  decodePng,
  encodePng,
  picture,
  stripeContrast,
  tolerance,
  type Allowance,
  type Picture,
  type Rect,
} from "./imageDifference";

type Colour = readonly [number, number, number];

const felt: Colour = [21, 104, 55];
const white: Colour = [255, 255, 255];
const black: Colour = [0, 0, 0];

/** Paints `colour` over the pixels of `rect` with the opacity `alpha(x, y)`. */
function paint(image: Picture, rect: Rect, colour: Colour, alpha: (x: number, y: number) => number = () => 1): void {
  for (let y = Math.max(0, rect.top); y < Math.min(image.height, rect.top + rect.height); y++) {
    for (let x = Math.max(0, rect.left); x < Math.min(image.width, rect.left + rect.width); x++) {
      const a = alpha(x, y);
      const i = 3 * (y * image.width + x);
      for (let c = 0; c < 3; c++) image.rgb[i + c] = Math.round(image.rgb[i + c]! * (1 - a) + colour[c]! * a);
    }
  }
}

const whole = (image: Picture): Rect => ({ left: 0, top: 0, width: image.width, height: image.height });

/** A box whose edges may fall between pixels, anti-aliased: each pixel covered by its share of the box. */
function box(image: Picture, rect: Rect, colour: Colour): void {
  const share = (p: number, from: number, to: number) => Math.max(0, Math.min(p + 1, to) - Math.max(p, from));
  paint(image, whole(image), colour, (x, y) => share(x, rect.left, rect.left + rect.width) * share(y, rect.top, rect.top + rect.height));
}

/** 2 px black and 2 px white rows, as the victory test lays under the dialog. */
function stripes(image: Picture, rect: Rect): void {
  paint(image, rect, black);
  paint(image, rect, white, (_, y) => (y % 4 >= 2 ? 1 : 0));
}

// The error function (Abramowitz and Stegun 7.1.26, to 1.5e-7), for the
// coverage of a Gaussian-blurred edge.
function erf(x: number): number {
  const t = 1 / (1 + 0.3275911 * Math.abs(x));
  const y = 1 - ((((1.061405429 * t - 1.453152027) * t + 1.421413741) * t - 0.284496736) * t + 0.254829592) * t * Math.exp(-x * x);
  return x < 0 ? -y : y;
}

/**
 * A CSS box shadow of `box` (offset y, blur radius, spread, opacity), as
 * engines draw it: the spread box blurred by a Gaussian of half the blur
 * radius, and nothing under the box itself.
 */
function boxShadow(image: Picture, box: Rect, { y: dy, blur, spread, opacity }: { y: number; blur: number; spread: number; opacity: number }): void {
  const sigma = blur / 2;
  const span = (p: number, from: number, to: number) => (erf((p + 0.5 - from) / (sigma * Math.SQRT2)) - erf((p + 0.5 - to) / (sigma * Math.SQRT2))) / 2;
  const left = box.left - spread;
  const right = box.left + box.width + spread;
  const top = box.top + dy - spread;
  const bottom = box.top + box.height + dy + spread;
  const inBox = (x: number, y: number) => x >= box.left && x < box.left + box.width && y >= box.top && y < box.top + box.height;
  paint(image, whole(image), black, (x, y) => (inBox(x, y) ? 0 : opacity * span(x, left, right) * span(y, top, bottom)));
}

// A 5 × 7 dot font for the few letters the scenes write.
const glyphs: Record<string, string[]> = {
  N: ["X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"],
  E: ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
  W: ["X...X", "X...X", "X...X", "X.X.X", "X.X.X", "XX.XX", "X...X"],
  G: [".XXX.", "X...X", "X....", "X.XXX", "X...X", "X...X", ".XXX."],
  A: [".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
  M: ["X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"],
  " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
};

interface Rasteriser {
  /** How much wider than its dot each stroke is drawn, in pixels (emboldening, gamma). */
  bolder: number;
  /** Where the text starts, in fractions of a pixel. */
  offset: { x: number; y: number };
  /** Whether advances are rounded to whole pixels (hinted metrics). */
  wholeAdvances: boolean;
}

/**
 * Writes `text` with dots of `dot` px at (left, top), coverage sampled 4 × 4
 * per pixel: two rasterisers differ in stem weight, sub-pixel position and
 * spacing, as WebKitGTK's hinted text and Chromium's do.
 */
function write(image: Picture, text: string, left: number, top: number, dot: number, colour: Colour, r: Rasteriser): void {
  const advance = 6 * dot + 1.6;
  const dots: Rect[] = [];
  [...text].forEach((letter, n) => {
    const x0 = left + r.offset.x + (r.wholeAdvances ? Math.round(advance) : advance) * n;
    glyphs[letter]!.forEach((row, gy) =>
      [...row].forEach((cell, gx) => {
        if (cell === "X") {
          const grow = r.bolder / 2;
          dots.push({ left: x0 + gx * dot - grow, top: top + r.offset.y + gy * dot - grow, width: dot + r.bolder, height: dot + r.bolder });
        }
      }),
    );
  });
  const covered = (x: number, y: number) => dots.some((d) => x >= d.left && x < d.left + d.width && y >= d.top && y < d.top + d.height);
  paint(image, whole(image), colour, (x, y) => {
    let hits = 0;
    for (let sy = 0; sy < 4; sy++) for (let sx = 0; sx < 4; sx++) if (covered(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) hits++;
    return hits / 16;
  });
}

const chromiumText: Rasteriser = { bolder: 0, offset: { x: 0, y: 0 }, wholeAdvances: false };
const webkitText: Rasteriser = { bolder: 0.35, offset: { x: 0.4, y: 0.3 }, wholeAdvances: true };

/** A picture to scale: a red diamond with a soft edge on white, like a card's pip. */
function pip(size: number): Picture {
  const image = picture(size, size, white);
  paint(image, whole(image), [230, 30, 40], (x, y) => {
    const d = Math.abs(x + 0.5 - size / 2) + Math.abs(y + 0.5 - size / 2);
    return Math.min(1, Math.max(0, size * 0.4 - d));
  });
  return image;
}

/** `source` scaled to half and placed at (left, top): averaging each 2 × 2 block, or with a tent filter a quarter pixel off. */
function halved(image: Picture, source: Picture, left: number, top: number, filter: "box" | "tent"): void {
  const at = (x: number, y: number, c: number) => {
    const cx = Math.min(source.width - 1, Math.max(0, x));
    const cy = Math.min(source.height - 1, Math.max(0, y));
    return source.rgb[3 * (cy * source.width + cx) + c]!;
  };
  for (let y = 0; y < source.height / 2; y++) {
    for (let x = 0; x < source.width / 2; x++) {
      for (let c = 0; c < 3; c++) {
        let value = 0;
        if (filter === "box") {
          value = (at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c)) / 4;
        } else {
          const weights = [1, 2, 2, 1];
          let total = 0;
          for (let j = 0; j < 4; j++) {
            for (let i = 0; i < 4; i++) {
              value += weights[i]! * weights[j]! * at(2 * x - 1 + i, 2 * y - 1 + j, c);
              total += weights[i]! * weights[j]!;
            }
          }
          value /= total;
        }
        image.rgb[3 * ((top + y) * image.width + left + x) + c] = Math.round(value);
      }
    }
  }
}

/** The toolbar-like scene: felt, a white card, a text label, a scaled pip. */
function board({ text = chromiumText, card = { left: 20, top: 60 }, label = felt, pipFilter = "box" as "box" | "tent" } = {}): Picture {
  const image = picture(200, 160, felt);
  paint(image, { left: 96, top: 16, width: 100, height: 28 }, label);
  write(image, "NEW GAME", 100, 23, 1.6, white, text);
  box(image, { ...card, width: 60, height: 84 }, white);
  halved(image, pip(48), 116, 80, pipFilter);
  return image;
}

const dialogBox = { left: 44, top: 40, width: 152, height: 192 };

/** The victory scene: a striped sheet, and over it a dark box whose backdrop is blurred or not, with a shadow or not. */
function dialog({ blurred = true, shadow = true } = {}): Picture {
  const image = picture(240, 300);
  stripes(image, whole(image));
  // The victory dialog's size and shadow (shadow-2xl).
  const box = dialogBox;
  if (shadow) boxShadow(image, box, { y: 25, blur: 50, spread: -12, opacity: 0.25 });
  // Blurred, 2 px stripes are an even grey.
  if (blurred) paint(image, box, [127, 127, 127]);
  paint(image, box, black, () => 0.45);
  return image;
}

const verdict = (a: Picture, b: Picture, allowances: Allowance[] = []) => {
  const comparison = compare(a, b, tolerance, allowances);
  return comparison.failing.length === 0 && comparison.failingRegions.length === 0 ? "same" : "different";
};

describe("the measure passes what engines draw differently on their own", () => {
  test.each([
    { what: "text from another rasteriser: bolder, a fraction of a pixel off, advances rounded", other: board({ text: webkitText }) },
    { what: "an image scaled down with another filter", other: board({ pipFilter: "tent" }) },
    { what: "a box drawn half a pixel off, its edges anti-aliased", other: board({ card: { left: 20.5, top: 60.5 } }) },
  ])("$what", ({ other }) => {
    expect(verdict(board(), other)).toBe("same");
  });
});

describe("the measure fails the faults of a page", () => {
  test.each([
    { what: "a backdrop not blurred", page: dialog({ blurred: false }), expected: dialog() },
    { what: "a box shadow missing", page: dialog({ shadow: false }), expected: dialog() },
    { what: "a box in another colour (green-600 for green-500)", page: board({ label: [0, 166, 62] }), expected: board({ label: [0, 201, 80] }) },
    { what: "a box moved 3 px to the side", page: board({ card: { left: 23, top: 60 } }), expected: board() },
    { what: "a box moved 3 px down", page: board({ card: { left: 20, top: 63 } }), expected: board() },
  ])("$what", ({ page, expected }) => {
    expect(verdict(page, expected)).toBe("different");
  });

  test("the stripes show inside a box that does not blur its backdrop as much as beside it, and not at all in one that does", () => {
    const inside = { left: dialogBox.left + 4, top: dialogBox.top + 8, width: 10, height: dialogBox.height - 16 };
    const beside = { ...inside, left: 10 };
    const ratio = (image: Picture) => stripeContrast(image, inside) / stripeContrast(image, beside);
    expect(stripeContrast(dialog(), beside)).toBeCloseTo(1, 1);
    expect(ratio(dialog({ blurred: false }))).toBeCloseTo(0.55, 2);
    expect(ratio(dialog())).toBeLessThan(0.01);
  });
});

describe("allowances", () => {
  // A fine pattern scaled down by sampling (it aliases) or by averaging: as
  // WebKitGTK and Chromium draw the card back.
  function back(sampled: boolean, missing = false): Picture {
    const image = picture(120, 120, felt);
    const rect = { left: 24, top: 24, width: 72, height: 72 };
    if (missing) paint(image, rect, white);
    else if (sampled) paint(image, rect, [40, 70, 170]), paint(image, rect, [200, 220, 255], (x, y) => ((x + y) % 6 === 0 ? 1 : 0));
    else paint(image, rect, [40, 70, 170]), paint(image, rect, [200, 220, 255], () => 1 / 6);
    return image;
  }
  const rect = { left: 24, top: 24, width: 72, height: 72 };

  test("a region compared as a whole passes another way of drawing it and fails a missing picture", () => {
    expect(verdict(back(true), back(false))).toBe("different");
    expect(verdict(back(true), back(false), [{ rect, whole: 16 }])).toBe("same");
    expect(verdict(back(true, true), back(false), [{ rect, whole: 16 }])).toBe("different");
  });

  test("a region compared by contrast alone passes a darker backdrop and fails stripes left sharp", () => {
    const box = dialogBox;
    const darker = dialog();
    paint(darker, box, black, () => 0.4);
    expect(verdict(darker, dialog())).toBe("different");
    expect(verdict(darker, dialog(), [{ rect: box, contrast: 40 }])).toBe("same");
    expect(verdict(dialog({ blurred: false }), dialog(), [{ rect: box, contrast: 40 }])).toBe("different");
  });
});

test("a picture comes back from PNG as it went in", () => {
  const image = board({ text: webkitText, pipFilter: "tent" });
  expect(decodePng(encodePng(image))).toEqual(image);
});
