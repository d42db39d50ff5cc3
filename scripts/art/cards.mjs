// The 52 card faces as small SVG files: corner indices, the traditional pip
// layouts for the number cards, an ornamented ace of spades, and court cards
// whose two-headed figures come from ./courts.mjs.
import { num, place, attrs } from "./svg.mjs";
import { suitShapes, rankGlyphs, glyphHeight } from "./suits.mjs";
import { courtFigure } from "./courts.mjs";
import { flatten } from "./flatten.mjs";

export const W = 167.0869141;
export const H = 242.6669922;
export const ranks = ["A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"];
export const suits = ["S", "H", "D", "C"];

export const ink = { red: "#d40000", black: "#1a1a1a" };
export const suitColour = (suit) => (suit === "H" || suit === "D" ? ink.red : ink.black);

const CX = W / 2;
const CY = H / 2;

// Corner index: the rank glyph over a small pip, centred on INDEX_X.
const INDEX_X = 16;
const INDEX_TOP = 8.5;
const INDEX_SCALE = 1.36;
const INDEX_PIP = 0.22; // pip scale; the suit shapes are about 100 units across
const INDEX_PIP_Y = INDEX_TOP + glyphHeight * INDEX_SCALE + 11;

// Pip grid of the number cards.
const PIP = 0.32;
const LX = 49;
const RX = W - 49;
const TOP_ROW = 46;
const BOTTOM_ROW = H - TOP_ROW;
const ROW4 = (BOTTOM_ROW - TOP_ROW) / 3; // spacing of the four-row layouts

const col = { L: LX, C: CX, R: RX };
const row = {
  top: TOP_ROW,
  mid: CY,
  bottom: BOTTOM_ROW,
  upper: (TOP_ROW + CY) / 2, // the extra centre pip of 7 and 8
  lower: (BOTTOM_ROW + CY) / 2,
  r1: TOP_ROW + ROW4, // four rows of 9 and 10
  r2: TOP_ROW + 2 * ROW4,
  tenUpper: TOP_ROW + ROW4 / 2, // centre pips of 10
  tenLower: BOTTOM_ROW - ROW4 / 2,
};

/** Where the pips of each number card go, as [column, row] names. */
export const pipLayouts = {
  2: [["C", "top"], ["C", "bottom"]],
  3: [["C", "top"], ["C", "mid"], ["C", "bottom"]],
  4: [["L", "top"], ["R", "top"], ["L", "bottom"], ["R", "bottom"]],
  5: [["L", "top"], ["R", "top"], ["C", "mid"], ["L", "bottom"], ["R", "bottom"]],
  6: [["L", "top"], ["R", "top"], ["L", "mid"], ["R", "mid"], ["L", "bottom"], ["R", "bottom"]],
  7: [["L", "top"], ["R", "top"], ["C", "upper"], ["L", "mid"], ["R", "mid"], ["L", "bottom"], ["R", "bottom"]],
  8: [["L", "top"], ["R", "top"], ["C", "upper"], ["L", "mid"], ["R", "mid"], ["C", "lower"], ["L", "bottom"], ["R", "bottom"]],
  9: [["L", "top"], ["R", "top"], ["L", "r1"], ["R", "r1"], ["C", "mid"], ["L", "r2"], ["R", "r2"], ["L", "bottom"], ["R", "bottom"]],
  10: [["L", "top"], ["R", "top"], ["C", "tenUpper"], ["L", "r1"], ["R", "r1"], ["L", "r2"], ["R", "r2"], ["C", "tenLower"], ["L", "bottom"], ["R", "bottom"]],
};

/** A pip placed with <use>: upright in the upper half, turned over below the middle. */
function pipUse(id, x, y) {
  const turned = y > CY + 0.01;
  return `<use xlink:href="#${id}"${attrs({ x, y })}${turned ? ` transform="rotate(180 ${num(x)} ${num(y)})"` : ""}/>`;
}

function indexGroup(rank, colour) {
  const g = rankGlyphs[rank];
  const k = INDEX_SCALE;
  const gx = INDEX_X - (g.w * k) / 2;
  const glyph = `<path d="${g.d}" transform="translate(${num(gx)} ${num(INDEX_TOP)}) scale(${k})" fill="none" stroke="${colour}" stroke-width="4.1" stroke-linejoin="round"/>`;
  const pip = `<use xlink:href="#i"${attrs({ x: INDEX_X, y: INDEX_PIP_Y })}/>`;
  return `<g id="x">${glyph}${pip}</g>`;
}

/** The large ace of spades: a big spade with an inner rule and a scrolled ring. */
function aceOfSpades() {
  const spade = suitShapes.S;
  const big = place(spade, { x: CX, y: CY, sx: 0.95 });
  const inner = place(spade, { x: CX, y: CY - 1.5, sx: 0.8 });
  const ring = 62;
  const orn = [
    `<circle${attrs({ cx: CX, cy: CY, r: ring })} fill="none" stroke="${ink.black}" stroke-width="1.2"/>`,
    `<circle${attrs({ cx: CX, cy: CY, r: ring - 4 })} fill="none" stroke="${ink.black}" stroke-width="0.6"/>`,
  ];
  // Four small diamonds on the ring, and leaf scrolls left and right.
  for (const [dx, dy] of [[0, -1], [1, 0], [0, 1], [-1, 0]]) {
    orn.push(`<path d="${place(suitShapes.D, { x: CX + dx * (ring - 2), y: CY + dy * (ring - 2), sx: 0.12 })}" fill="${ink.black}"/>`);
  }
  return [
    ...orn,
    `<path d="${big}" fill="${ink.black}"/>`,
    `<path d="${inner}" fill="none" stroke="#fff" stroke-width="1.4"/>`,
    `<path d="${place("M0 -30C-8 -16 -22 -8 -22 4C-22 10 -17 14 -11 14", { x: CX, y: CY })}" fill="none" stroke="#fff" stroke-width="1.1"/>`,
    `<path d="${place("M0 -30C8 -16 22 -8 22 4C22 10 17 14 11 14", { x: CX, y: CY })}" fill="none" stroke="#fff" stroke-width="1.1"/>`,
    `<circle${attrs({ cx: CX, cy: CY + 6, r: 3 })} fill="#fff"/>`,
  ].join("");
}

function body(rank, suit, colour) {
  if (rank === "A") {
    if (suit === "S") return aceOfSpades();
    return `<path d="${place(suitShapes[suit], { x: CX, y: CY, sx: 0.62 })}" fill="${colour}"/>`;
  }
  const layout = pipLayouts[rank];
  if (layout) return layout.map(([c, r]) => pipUse("p", col[c], row[r])).join("");
  return courtFigure(rank, suit, { W, H, colour, ink });
}

/** One card face as drawn: pips, index and figure halves placed with <use>. */
export function cardDrawing(rank, suit) {
  const colour = suitColour(suit);
  const shape = suitShapes[suit];
  const defs = [
    `<path id="i" d="${place(shape, { sx: INDEX_PIP })}" fill="${colour}"/>`,
    `<path id="p" d="${place(shape, { sx: PIP })}" fill="${colour}"/>`,
  ];
  const parts = [
    `<rect${attrs({ x: 0.5, y: 0.5, width: W - 1, height: H - 1, rx: 9 })} fill="#fff" stroke="#444" stroke-width="1"/>`,
    indexGroup(rank, colour),
    `<use xlink:href="#x" transform="rotate(180 ${num(CX)} ${num(CY)})"/>`,
    body(rank, suit, colour),
  ];
  return `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="167.0869141" height="242.6669922" viewBox="0 0 167.0869141 242.6669922">` +
    `<defs>${defs.join("")}</defs>${parts.join("")}</svg>\n`;
}

/** One card face as shipped: the same picture in as few elements as it takes. */
export const cardFace = (rank, suit) => flatten(cardDrawing(rank, suit));
