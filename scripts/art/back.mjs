// The card back: a white rounded border around a blue field with a diamond
// lattice, a dot at every crossing and a thin inner frame. Transparent outside
// the rounded corners. Drawn as SVG; ./rasterise.mjs turns it into pixels.
import { attrs, circle, num } from "./svg.mjs";

export const BACK_WIDTH = 379;
export const BACK_HEIGHT = 530;

const white = "#ffffff";
const edge = "#c9ccd3";
const field = "#1d3f8f";
const lattice = "#5f86d8";
const fine = "#2c55ad";
const dot = "#dfe8ff";

const RADIUS = 22;
const BORDER = 17; // white margin around the field
const CELL = 30; // diagonal of one diamond, in pixels

/** A rounded rectangle `inset` pixels inside the rectangle `r`, its corners following the inset. */
function insetRect(r, inset, fill) {
  const { x, y, width, height, rx } = r;
  return `<rect${attrs({ x: x + inset, y: y + inset, width: width - 2 * inset, height: height - 2 * inset, rx: Math.max(0, rx - inset) })} fill="${fill}"/>`;
}

export function cardBack() {
  const w = BACK_WIDTH, h = BACK_HEIGHT;
  const card = { x: 0, y: 0, width: w, height: h, rx: RADIUS };
  // The field's corners are tighter than the card's, and the bands inside it
  // follow the field's outline inwards.
  const fieldRect = { x: BORDER, y: BORDER, width: w - 2 * BORDER, height: h - 2 * BORDER, rx: RADIUS - BORDER + 4 };
  const inner = { x: BORDER + 10, y: BORDER + 10, width: fieldRect.width - 20, height: fieldRect.height - 20 };
  // The lattice is centred on the card, so the pattern is symmetric. Its
  // lines run diagonally: drawn level and upright, then turned by 45 degrees.
  const cx = w / 2, cy = h / 2;
  const step = CELL / Math.SQRT2, reach = Math.ceil(Math.hypot(w, h) / 2);
  const lines = (offset, n = Math.ceil(reach / step)) => Array.from({ length: 2 * n + 1 }, (_, i) => {
    const at = num((i - n + offset) * step);
    return `M${-reach} ${at}H${reach}M${at} ${-reach}V${reach}`;
  }).join("");
  // A dot on every other crossing: those a whole number of cells across and
  // down from the centre.
  const dots = [], n = Math.ceil(reach / CELL);
  for (let u = -n; u <= n; u++) for (let v = -n; v <= n; v++) dots.push(circle(cx + u * CELL, cy + v * CELL, 2.7));
  return `<svg xmlns="http://www.w3.org/2000/svg"${attrs({ width: w, height: h })}>` +
    `<clipPath id="c"><rect${attrs(inner)}/></clipPath>` +
    // A thin grey rim and the white border; in the field a plain blue band,
    // a thin white frame, and the lattice inside it.
    insetRect(card, 0, edge) +
    insetRect(card, 1.2, white) +
    insetRect(fieldRect, 0, field) +
    insetRect(fieldRect, 6.5, white) +
    insetRect(fieldRect, 8.5, field) +
    `<g clip-path="url(#c)">` +
    `<g transform="translate(${num(cx)} ${num(cy)}) rotate(45)" fill="none">` +
    `<path d="${lines(0.5)}" stroke="${fine}" stroke-width="1.2"/>` +
    `<path d="${lines(0)}" stroke="${lattice}" stroke-width="2.6"/></g>` +
    `<path d="${dots.join("")}" fill="${dot}"/>` +
    `</g></svg>`;
}
