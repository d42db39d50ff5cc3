// The card back: a white rounded border around a blue field with a diamond
// lattice, a dot at every crossing and a thin inner frame. Transparent outside
// the rounded corners.
import { render, hex, roundedRectDistance } from "./raster.mjs";

export const BACK_WIDTH = 379;
export const BACK_HEIGHT = 530;

const white = hex("#ffffff");
const edge = hex("#c9ccd3");
const field = hex("#1d3f8f");
const lattice = hex("#5f86d8");
const fine = hex("#2c55ad");
const dot = hex("#dfe8ff");

const RADIUS = 22;
const BORDER = 17; // white margin around the field
const CELL = 30; // diagonal of one diamond, in pixels

export function cardBack() {
  const w = BACK_WIDTH, h = BACK_HEIGHT;
  const fw = w - 2 * BORDER, fh = h - 2 * BORDER;
  return render(w, h, 3, (x, y) => {
    const outer = roundedRectDistance(x, y, 0, 0, w, h, RADIUS);
    if (outer > 0) return null;
    if (outer > -1.2) return edge;
    const inner = roundedRectDistance(x, y, BORDER, BORDER, fw, fh, RADIUS - BORDER + 4);
    if (inner > 0) return white;
    // A plain blue band, a thin white frame, and the lattice inside it.
    if (inner > -6.5) return field;
    if (inner > -8.5) return white;
    if (inner > -10) return field;
    // Lattice in coordinates centred on the card, so the pattern is symmetric.
    const u = (x - w / 2) / CELL, v = (y - h / 2) / CELL;
    const a = u + v, b = u - v;
    const da = Math.abs(a - Math.round(a)) * CELL / Math.SQRT2;
    const db = Math.abs(b - Math.round(b)) * CELL / Math.SQRT2;
    const ha = Math.abs(a - Math.floor(a) - 0.5) * CELL / Math.SQRT2;
    const hb = Math.abs(b - Math.floor(b) - 0.5) * CELL / Math.SQRT2;
    // A dot on every other crossing of the main lattice (whole u and v).
    const cu = u - Math.round(u), cv = v - Math.round(v);
    if (Math.hypot(cu, cv) * CELL < 2.7) return dot;
    if (da < 1.3 || db < 1.3) return lattice;
    if (ha < 0.6 || hb < 0.6) return fine;
    return field;
  });
}
