// Whether two renderings of one page look the same, judged so that the
// engines' own ways of drawing text and scaling images pass and a fault in
// the page's look does not. The pictures are compared in overlapping square
// tiles, in two measures:
//
// - the mean colour of 48 px tiles, channel by channel. Over that much area
//   a glyph drawn a little bolder, an anti-aliased edge a shade lighter or an
//   edge a pixel off change the mean by a level or three; a box in another
//   colour, a shadow that is missing (a faint one: 25 % black fading over
//   50 px) or a solid box moved by a few pixels, by more than twice that.
// - the contrast of 24 px tiles: the standard deviation of luminance. The
//   mean cannot tell a texture that should have been smoothed away (2 px
//   stripes average to the same grey sharp or blurred); the contrast can,
//   while the same text drawn by two rasterisers keeps about the same
//   contrast.
//
// Tiles start every 12 px, so a feature never lies only at a tile's border.
// The contrast tiles are weighed towards their middle (below).
import { inflateSync } from "node:zlib";
import { encodeRgbaPng } from "../../scripts/art/png.mjs";

/** An opaque image as RGB rows from the top. */
export interface Picture {
  width: number;
  height: number;
  rgb: Uint8Array;
}

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** How far a tile of one picture may differ from the same tile of the other, in levels of 0–255. */
export interface Tolerance {
  /** The largest difference of the tile's mean in any one channel. */
  mean: number;
  /** The largest difference of the tile's standard deviation of luminance. */
  contrast: number;
}

/**
 * A region that one engine is known to draw its own way at the scale of a
 * tile. The means of tiles touching it are not compared, and their contrast
 * only when `contrast` gives a limit. With `whole`, the region's mean colour
 * as a whole may differ by that much, so that a wrong or missing picture
 * there still shows.
 */
export interface Allowance {
  rect: Rect;
  contrast?: number;
  whole?: number;
}

export type Measure = "mean" | "contrast";

/**
 * The limits the engines are held to. What text and image scaling of two
 * engines differ by, measured on the game's pages: a mean of at most 3.5
 * levels, a contrast of at most 11. What the faults differ by: a missing
 * shadow of the victory dialog about 10 levels of mean, a solid box moved
 * 3 px about 15, stripes left sharp 70 of contrast (imageDifference.test.ts).
 */
export const tolerance: Tolerance = { mean: 8, contrast: 16 };

export const tileSize: Record<Measure, number> = { mean: 48, contrast: 24 };
const tileStep = 12;

/** A tile's difference in one measure; `left` and `top` place it in the pictures. */
export interface TileDifference {
  measure: Measure;
  left: number;
  top: number;
  value: number;
  /** What the tile may differ by. */
  limit: number;
}

/** A region compared as a whole, by its mean colour. */
export interface RegionDifference extends Rect {
  value: number;
  limit: number;
}

export interface Comparison {
  /** For each measure, the tile that differs most (a tile of value 0 when none differs). */
  worst: Record<Measure, TileDifference>;
  /** Every tile past its limit, in either measure. */
  failing: TileDifference[];
  /** The regions compared as a whole, and those of them past their limit. */
  regions: RegionDifference[];
  failingRegions: RegionDifference[];
}

export function picture(width: number, height: number, fill: readonly [number, number, number] = [0, 0, 0]): Picture {
  const rgb = new Uint8Array(width * height * 3);
  for (let i = 0; i < rgb.length; i += 3) rgb.set(fill, i);
  return { width, height, rgb };
}

const luminance = (rgb: Uint8Array, i: number) => 0.2126 * rgb[i]! + 0.7152 * rgb[i + 1]! + 0.0722 * rgb[i + 2]!;

interface Stats {
  mean: [number, number, number];
  deviation: number;
}

// The contrast is weighed with a Hann window across the tile, so that a
// feature fades in and out of a tile as it crosses it: an edge lying just
// at a tile's border, a pixel in or out of it, changes that tile's contrast
// very little. Tiles half a tile apart weigh every pixel alike in sum.
const hann = (i: number, n: number) => Math.sin((Math.PI * (i + 0.5)) / n) ** 2;

function stats(image: Picture, { left, top, width, height }: Rect, weighed = false): Stats {
  const sums: [number, number, number] = [0, 0, 0];
  let total = 0;
  let sum = 0;
  let squares = 0;
  for (let y = top; y < top + height; y++) {
    const wy = weighed ? hann(y - top, height) : 1;
    for (let x = left; x < left + width; x++) {
      const w = weighed ? wy * hann(x - left, width) : 1;
      const i = 3 * (y * image.width + x);
      sums[0] += w * image.rgb[i]!;
      sums[1] += w * image.rgb[i + 1]!;
      sums[2] += w * image.rgb[i + 2]!;
      const l = luminance(image.rgb, i);
      total += w;
      sum += w * l;
      squares += w * l * l;
    }
  }
  const mean = sum / total;
  return {
    mean: [sums[0] / total, sums[1] / total, sums[2] / total],
    deviation: Math.sqrt(Math.max(0, squares / total - mean * mean)),
  };
}

const meanDifference = (s: Stats, t: Stats) => Math.max(...s.mean.map((m, c) => Math.abs(m - t.mean[c]!)));

const overlaps = (a: Rect, b: Rect) =>
  a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;

/** The part of `rect` inside the picture, in whole pixels. */
function clip(rect: Rect, image: Picture): Rect {
  const left = Math.max(0, Math.floor(rect.left));
  const top = Math.max(0, Math.floor(rect.top));
  const right = Math.min(image.width, Math.ceil(rect.left + rect.width));
  const bottom = Math.min(image.height, Math.ceil(rect.top + rect.height));
  if (right <= left || bottom <= top) throw new Error(`the region ${JSON.stringify(rect)} lies outside the picture`);
  return { left, top, width: right - left, height: bottom - top };
}

/** Compares two pictures of one size tile by tile, and the allowances' regions as a whole. */
export function compare(a: Picture, b: Picture, tolerance: Tolerance, allowances: readonly Allowance[] = []): Comparison {
  if (a.width !== b.width || a.height !== b.height) {
    throw new Error(`the pictures differ in size: ${a.width} × ${a.height} and ${b.width} × ${b.height}`);
  }
  const worst: Record<Measure, TileDifference> = {
    mean: { measure: "mean", left: 0, top: 0, value: 0, limit: tolerance.mean },
    contrast: { measure: "contrast", left: 0, top: 0, value: 0, limit: tolerance.contrast },
  };
  const failing: TileDifference[] = [];
  for (const measure of ["mean", "contrast"] as const) {
    const size = tileSize[measure];
    for (let top = 0; top + size <= a.height; top += tileStep) {
      for (let left = 0; left + size <= a.width; left += tileStep) {
        const rect = { left, top, width: size, height: size };
        const touching = allowances.filter((allowance) => overlaps(allowance.rect, rect));
        const limit =
          measure === "mean"
            ? touching.length > 0
              ? Infinity
              : tolerance.mean
            : Math.max(tolerance.contrast, ...touching.map((allowance) => allowance.contrast ?? Infinity));
        if (limit === Infinity) continue;
        const s = stats(a, rect, measure === "contrast");
        const t = stats(b, rect, measure === "contrast");
        const value = measure === "mean" ? meanDifference(s, t) : Math.abs(s.deviation - t.deviation);
        const tile = { measure, left, top, value, limit };
        if (value > worst[measure].value) worst[measure] = tile;
        if (value > limit) failing.push(tile);
      }
    }
  }
  const regions = allowances.flatMap(({ rect, whole }) => {
    if (whole === undefined) return [];
    const inside = clip(rect, a);
    return [{ ...inside, value: meanDifference(stats(a, inside), stats(b, inside)), limit: whole }];
  });
  return { worst, failing, regions, failingRegions: regions.filter((region) => region.value > region.limit) };
}

/**
 * How strongly horizontal stripes of period 4 (2 px light, 2 px dark) show in
 * `rect`: the mean difference between the luminance of each row and of the
 * row two below it, each row averaged over the rect's width, over 255. Sharp
 * black-and-white stripes give 1; stripes blurred to an even grey give 0.
 */
export function stripeContrast(image: Picture, rect: Rect): number {
  const rows: number[] = [];
  for (let y = rect.top; y < rect.top + rect.height; y++) {
    let sum = 0;
    for (let x = rect.left; x < rect.left + rect.width; x++) sum += luminance(image.rgb, 3 * (y * image.width + x));
    rows.push(sum / rect.width);
  }
  let total = 0;
  for (let y = 0; y + 2 < rows.length; y++) total += Math.abs(rows[y]! - rows[y + 2]!);
  return total / (rows.length - 2) / 255;
}

/**
 * The difference of two pictures, to look at: each pixel's difference four
 * times over a faint copy of `a`, the failing tiles outlined in red (mean) or
 * magenta (contrast) and the failing regions in yellow.
 */
export function differencePicture(a: Picture, b: Picture, comparison: Comparison): Picture {
  const out = picture(a.width, a.height);
  for (let i = 0; i < out.rgb.length; i++) out.rgb[i] = Math.min(255, a.rgb[i]! / 5 + 4 * Math.abs(a.rgb[i]! - b.rgb[i]!));
  const outline = ({ left, top, width, height }: Rect, colour: readonly [number, number, number]) => {
    const right = Math.min(a.width, left + width) - 1;
    const bottom = Math.min(a.height, top + height) - 1;
    for (let x = left; x <= right; x++) for (const y of [top, bottom]) out.rgb.set(colour, 3 * (y * a.width + x));
    for (let y = top; y <= bottom; y++) for (const x of [left, right]) out.rgb.set(colour, 3 * (y * a.width + x));
  };
  for (const tile of comparison.failing) {
    const size = tileSize[tile.measure];
    outline({ left: tile.left, top: tile.top, width: size, height: size }, tile.measure === "mean" ? [255, 0, 0] : [255, 0, 255]);
  }
  for (const region of comparison.failingRegions) outline(region, [255, 255, 0]);
  return out;
}

/** Decodes a non-interlaced 8-bit RGB or RGBA PNG; alpha is dropped (screenshots are opaque). */
export function decodePng(bytes: Buffer): Picture {
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error("not a PNG image");
  const width = bytes.readUInt32BE(16);
  const height = bytes.readUInt32BE(20);
  const [depth, colourType, , , interlace] = bytes.subarray(24, 29);
  if (depth !== 8 || (colourType !== 2 && colourType !== 6) || interlace !== 0) {
    throw new Error(`unsupported PNG: depth ${depth}, colour type ${colourType}, interlace ${interlace}`);
  }
  const idat: Buffer[] = [];
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    if (bytes.subarray(at + 4, at + 8).toString("latin1") === "IDAT") idat.push(bytes.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const bpp = colourType === 6 ? 4 : 3;
  const stride = width * bpp;
  const raw = inflateSync(Buffer.concat(idat));
  const rows = new Uint8Array(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; i++) {
      const x = raw[y * (stride + 1) + 1 + i]!;
      const a = i >= bpp ? rows[y * stride + i - bpp]! : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i]! : 0;
      const c = i >= bpp && y > 0 ? rows[(y - 1) * stride + i - bpp]! : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predictor = [0, a, b, (a + b) >> 1, paeth][filter!];
      if (predictor === undefined) throw new Error(`bad PNG filter ${filter}`);
      rows[y * stride + i] = (x + predictor) & 0xff;
    }
  }
  const rgb = new Uint8Array(width * height * 3);
  for (let p = 0; p < width * height; p++) rgb.set(rows.subarray(p * bpp, p * bpp + 3), p * 3);
  return { width, height, rgb };
}

export function encodePng(image: Picture): Buffer {
  const rgba = new Uint8Array(image.width * image.height * 4);
  for (let p = 0; p < image.width * image.height; p++) {
    rgba.set(image.rgb.subarray(3 * p, 3 * p + 3), 4 * p);
    rgba[4 * p + 3] = 255;
  }
  return encodeRgbaPng(image.width, image.height, rgba);
}
