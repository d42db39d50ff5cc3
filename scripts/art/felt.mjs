// The table felt: fine, low-contrast noise and fibres in a few shades of green.
// The pattern is a seamless tile a quarter of the image wide repeated across each row, and
// the image is stored with a palette, so deflate finds each row's repeats and
// the file stays small. A gentle darkening towards the top and bottom edges
// changes whole rows at once and so keeps the repeats intact.
import { seeded } from "../../tests/support/seeded.mjs";
import { encodeIndexedPng } from "./png.mjs";

export const FELT_WIDTH = 1920;
export const FELT_HEIGHT = 1080;
const TILE_W = 480; // four tiles across
const TILE_H = 360; // three tiles down
const LEVELS = 40;

const dark = [12, 76, 39];
const light = [40, 124, 74];

function palette() {
  return Array.from({ length: LEVELS }, (_, i) => {
    const t = i / (LEVELS - 1);
    return dark.map((c, k) => Math.round(c + (light[k] - c) * t));
  });
}

// Value noise on a lattice that wraps around the tile, so the tile is seamless.
// `step` must divide both tile sides.
function periodicNoise(random, step) {
  const cx = TILE_W / step, cy = TILE_H / step;
  const grid = Float64Array.from({ length: cx * cy }, () => random() * 2 - 1);
  const smooth = (t) => t * t * (3 - 2 * t);
  return (x, y) => {
    const gx = x / step, gy = y / step;
    const x0 = Math.floor(gx), y0 = Math.floor(gy);
    const tx = smooth(gx - x0), ty = smooth(gy - y0);
    const g = (i, j) => grid[(j % cy) * cx + (i % cx)];
    const top = g(x0, y0) + (g(x0 + 1, y0) - g(x0, y0)) * tx;
    const bottom = g(x0, y0 + 1) + (g(x0 + 1, y0 + 1) - g(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
  };
}

export function felt() {
  const random = seeded(20241215);
  // Cell sizes in pixels, largest first, with their weights.
  const octaves = [[60, 0.26], [15, 0.24], [4, 0.18]].map(([step, amp]) => [periodicNoise(random, step), amp]);
  const tile = new Float64Array(TILE_W * TILE_H);
  for (let y = 0; y < TILE_H; y++) {
    for (let x = 0; x < TILE_W; x++) {
      let v = 0;
      for (const [noise, amp] of octaves) v += noise(x, y) * amp;
      tile[y * TILE_W + x] = v + (random() * 2 - 1) * 0.45; // grain
    }
  }
  // Fibres: short light and dark strokes at random angles, wrapped at the edges.
  for (let f = 0; f < 2400; f++) {
    const x0 = random() * TILE_W, y0 = random() * TILE_H;
    const angle = random() * Math.PI, len = 4 + random() * 10;
    const shade = (random() < 0.5 ? -1 : 1) * (0.25 + random() * 0.3);
    for (let s = 0; s <= len; s++) {
      const x = Math.floor(x0 + Math.cos(angle) * s), y = Math.floor(y0 + Math.sin(angle) * s);
      tile[(((y % TILE_H) + TILE_H) % TILE_H) * TILE_W + (((x % TILE_W) + TILE_W) % TILE_W)] += shade;
    }
  }
  const indices = new Uint8Array(FELT_WIDTH * FELT_HEIGHT);
  for (let y = 0; y < FELT_HEIGHT; y++) {
    const e = (y - FELT_HEIGHT / 2) / (FELT_HEIGHT / 2);
    const shadeRow = -0.35 * e * e; // darker towards top and bottom
    const rowTile = new Uint8Array(TILE_W);
    for (let x = 0; x < TILE_W; x++) {
      const v = 0.5 + (tile[(y % TILE_H) * TILE_W + x] + shadeRow) * 0.19;
      rowTile[x] = Math.max(0, Math.min(LEVELS - 1, Math.round(v * (LEVELS - 1))));
    }
    for (let x = 0; x < FELT_WIDTH; x++) indices[y * FELT_WIDTH + x] = rowTile[x % TILE_W];
  }
  return encodeIndexedPng(FELT_WIDTH, FELT_HEIGHT, indices, palette());
}
