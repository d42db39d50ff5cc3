// The application icon: a deck of cards seen from above at an angle, its top
// card showing a blue back and its stacked edges pale violet. Small sizes are
// drawn as pixel art (hard edges, one-pixel outlines); large sizes are drawn
// smoothly from the same geometry, as SVG that ./rasterise.mjs turns into pixels.
import { attrs, num } from "./svg.mjs";
import { rasterise } from "./rasterise.mjs";

// Geometry in a unit square, y down. The card's short edge climbs at 1:2 and
// its long edge falls at 1:2, the slopes that pixel art draws cleanly.
const U = [0.38, -0.19]; // short edge of the top card
const V = [0.54, 0.27]; // long edge of the top card
const add = (a, b) => [a[0] + b[0], a[1] + b[1]];

// The stack's sides are drawn deeper at 16 px, where the outline would
// otherwise leave no violet to see. The deck is centred vertically.
function geometry(size) {
  const depth = size <= 16 ? 0.25 : 0.15;
  const height = -U[1] + V[1] + depth;
  const P0 = [0.04, (1 - height) / 2 - U[1]];
  const P1 = add(P0, U);
  const P3 = add(P0, V);
  const P2 = add(P1, V);
  const down = (p) => [p[0], p[1] + depth];
  return {
    P0, P1, P2, P3,
    TOP: [P0, P1, P2, P3],
    LEFT: [P0, P3, down(P3), down(P0)],
    RIGHT: [P3, P2, down(P2), down(P3)],
    OUTLINE: [P0, P1, P2, down(P2), down(P3), down(P0)],
    FRONT_EDGES: [[P0, P3], [P3, P2], [P3, down(P3)]],
  };
}

const colours = {
  outline: "#1c1a4a",
  margin: "#f4f6ff",
  blue: "#2350c8",
  blueLight: "#4a7cf0",
  leftA: "#e4dcfc",
  leftB: "#c9baf4",
  rightA: "#cbbdf3",
  rightB: "#a995e4",
};

// Card coordinates (s along U, t along V, both 0..1 on the top card) of a point.
function cardCoords(p, P0) {
  const det = U[0] * V[1] - U[1] * V[0];
  const dx = p[0] - P0[0], dy = p[1] - P0[1];
  return [(dx * V[1] - dy * V[0]) / det, (U[0] * dy - U[1] * dx) / det];
}

const lenU = Math.hypot(U[0], U[1]);
const lenV = Math.hypot(V[0], V[1]);

// The lattice on the top card runs along the card's edges, which the angle
// turns into diamonds. Its cell, in unit coordinates:
const latticeCell = (size) => Math.max(4, size / 8) / size;

/** True when p lies inside the convex polygon (either winding). */
function insideConvex(p, poly) {
  let sign = 0;
  for (let i = 0; i < poly.length; i++) {
    const a = poly[i], b = poly[(i + 1) % poly.length];
    const cross = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
    if (cross === 0) continue;
    const s = Math.sign(cross);
    if (sign === 0) sign = s;
    else if (s !== sign) return false;
  }
  return true;
}

/** Colour of the deck at the centre p of a pixel-art pixel, before the outline. */
function surface(p, size, g) {
  const { P0, P2, P3, TOP, LEFT, RIGHT } = g;
  if (insideConvex(p, TOP)) {
    const [s, t] = cardCoords(p, P0);
    if (size < 24) return s > 0.3 && s < 0.7 && t > 0.3 && t < 0.7 ? colours.blueLight : colours.blue;
    const cell = latticeCell(size);
    const a = (s * lenU) / cell + 0.5, b = (t * lenV) / cell + 0.5;
    const fa = a - Math.floor(a), fb = b - Math.floor(b);
    return fa < 0.25 || fb < 0.25 ? colours.blueLight : colours.blue;
  }
  const side = insideConvex(p, LEFT) ? "left" : insideConvex(p, RIGHT) ? "right" : null;
  if (!side) return null;
  // Depth below the top card's front edge, in pixels, sets the stripe of
  // alternating card edges.
  const edgeY = side === "left"
    ? P0[1] + ((p[0] - P0[0]) / V[0]) * V[1]
    : P3[1] + ((p[0] - P3[0]) / (P2[0] - P3[0])) * (P2[1] - P3[1]);
  const band = Math.floor((p[1] - edgeY) * size) % 2;
  if (side === "left") return band ? colours.leftB : colours.leftA;
  return band ? colours.rightB : colours.rightA;
}

function pixelArt(size) {
  const g = geometry(size);
  const { P3, TOP } = g;
  // Classify each pixel by its centre, then outline the silhouette and the
  // top card's front edges one pixel wide.
  const part = new Array(size * size).fill(null);
  const colour = new Array(size * size).fill(null);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const p = [(x + 0.5) / size, (y + 0.5) / size];
      colour[y * size + x] = surface(p, size, g);
      part[y * size + x] = insideConvex(p, TOP) ? "top" : colour[y * size + x] ? "side" : null;
    }
  }
  const at = (x, y) => (x < 0 || y < 0 || x >= size || y >= size ? null : part[y * size + x]);
  // Single-pixel tips at the corners read as spikes; trim them.
  const tips = [];
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const neighbours = [at(x - 1, y), at(x + 1, y), at(x, y - 1), at(x, y + 1)].filter(Boolean).length;
      if (at(x, y) && neighbours <= 1) tips.push(y * size + x);
    }
  }
  for (const i of tips) part[i] = null;
  const out = new Uint8Array(size * size * 4);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const here = at(x, y);
      if (!here) continue;
      let c = colour[y * size + x];
      const silhouette = !at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1);
      // A side pixel right under the top card is the card's front edge.
      const frontEdge = here === "side" && at(x, y - 1) === "top";
      const centre = [(x + 0.5) / size, (y + 0.5) / size];
      const corner = here === "side" && Math.abs(centre[0] - P3[0]) * size < 0.5;
      if (silhouette || frontEdge || corner) c = colours.outline;
      else if (here === "top" && size >= 24) {
        // Only the pixels above and below count, so the ring runs parallel
        // to the 1:2 staircase of the outline, one pixel thick.
        const ring = [[x, y - 1], [x, y + 1]].some(([nx, ny]) => {
          const n = at(nx, ny);
          if (n !== "top") return true;
          return !at(nx - 1, ny) || !at(nx + 1, ny) || !at(nx, ny - 1) || !at(nx, ny + 1);
        });
        if (ring) c = colours.margin;
      }
      const v = parseInt(c.slice(1), 16);
      out.set([v >> 16, (v >> 8) & 255, v & 255, 255], (y * size + x) * 4);
    }
  }
  return out;
}

const points = (poly, size) => poly.map((p) => `${num(p[0] * size)} ${num(p[1] * size)}`);
const polygon = (poly, size) => `M${points(poly, size).join("L")}Z`;

// The same deck as SVG in pixel units, for the smooth sizes. The top card is
// drawn in its own coordinates (s along U, t along V), which a matrix maps onto
// the parallelogram, so its border and lattice stay parallel to its edges.
function smoothSvg(size) {
  const g = geometry(size);
  const { P0, P2, P3, LEFT, RIGHT, OUTLINE, FRONT_EDGES } = g;
  const line = size / 32; // outline width in pixels, as at 32 px
  const cell = latticeCell(size);
  const edge = 1 / 24; // the card back's white border
  // Lattice bars where (s * length / cell + 0.5) has a fractional part below
  // 0.14, cut to the card.
  const bars = (length) => Array.from({ length: Math.ceil(length / cell) + 1 }, (_, k) =>
    [Math.max(0, (k - 0.5) * cell / length), Math.min(1, (k - 0.36) * cell / length)]).filter(([a, b]) => b > a);
  const top = [
    `<rect width="1" height="1" fill="${colours.blue}"/>`,
    `<path d="${[
      ...bars(lenU).map(([a, b]) => `M${num(a, 4)} 0H${num(b, 4)}V1H${num(a, 4)}Z`),
      ...bars(lenV).map(([a, b]) => `M0 ${num(a, 4)}H1V${num(b, 4)}H0Z`),
    ].join("")}" fill="${colours.blueLight}"/>`,
    `<path d="M0 0H1V1H0ZM${num(edge / lenU, 4)} ${num(edge / lenV, 4)}V${num(1 - edge / lenV, 4)}H${num(1 - edge / lenU, 4)}V${num(edge / lenV, 4)}Z" fill="${colours.margin}" fill-rule="evenodd"/>`,
  ];
  // Stripes of alternating card edges, each `stripe` pixels deep below the
  // top card's front edge from `a` to `b`: every other one in the darker shade,
  // the last one cut off by the clip to the outline.
  const depth = LEFT[3][1] - LEFT[0][1], stripe = Math.max(1, size / 32) / size;
  const stripes = (a, b) => Array.from({ length: Math.ceil(depth / stripe / 2) }, (_, i) => {
    const y = (2 * i + 1) * stripe;
    return polygon([[a[0], a[1] + y], [b[0], b[1] + y], [b[0], b[1] + y + stripe], [a[0], a[1] + y + stripe]], size);
  }).join("");
  const m = [U[0], U[1], V[0], V[1], P0[0], P0[1]].map((v) => num(v * size, 4)).join(" ");
  return `<svg xmlns="http://www.w3.org/2000/svg"${attrs({ width: size, height: size })}>` +
    `<clipPath id="o"><path d="${polygon(OUTLINE, size)}"/></clipPath><g clip-path="url(#o)">` +
    `<path d="${polygon(RIGHT, size)}" fill="${colours.rightA}"/>` +
    `<path d="${stripes(P3, P2)}" fill="${colours.rightB}"/>` +
    `<path d="${polygon(LEFT, size)}" fill="${colours.leftA}"/>` +
    `<path d="${stripes(P0, P3)}" fill="${colours.leftB}"/>` +
    `<g transform="matrix(${m})">${top.join("")}</g>` +
    `<g fill="none" stroke="${colours.outline}" stroke-linecap="round">` +
    `<path d="${polygon(OUTLINE, size)}"${attrs({ "stroke-width": 2 * line })}/>` +
    `<path d="${FRONT_EDGES.map(([a, b]) => `M${points([a, b], size).join("L")}`).join("")}"${attrs({ "stroke-width": line + 0.5 })}/>` +
    `</g></g></svg>`;
}

/** The deck icon as RGBA pixels, size * size * 4 bytes, rows from the top. */
export function deckIcon(size) {
  return size <= 32 ? pixelArt(size) : rasterise(smoothSvg(size)).rgba;
}
