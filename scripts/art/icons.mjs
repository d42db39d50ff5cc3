// The application icon: a deck of cards seen from above at an angle, its top
// card showing a blue back and its stacked edges pale violet. Small sizes are
// drawn as pixel art (hard edges, one-pixel outlines); large sizes are drawn
// smoothly from the same geometry.
import { render, hex, edgeDistance, insideConvex } from "./raster.mjs";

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
  outline: hex("#1c1a4a"),
  margin: hex("#f4f6ff"),
  blue: hex("#2350c8"),
  blueLight: hex("#4a7cf0"),
  leftA: hex("#e4dcfc"),
  leftB: hex("#c9baf4"),
  rightA: hex("#cbbdf3"),
  rightB: hex("#a995e4"),
};

// Card coordinates (s along U, t along V, both 0..1 on the top card) of a point.
function cardCoords(p, P0) {
  const det = U[0] * V[1] - U[1] * V[0];
  const dx = p[0] - P0[0], dy = p[1] - P0[1];
  return [(dx * V[1] - dy * V[0]) / det, (U[0] * dy - U[1] * dx) / det];
}

const lenU = Math.hypot(U[0], U[1]);
const lenV = Math.hypot(V[0], V[1]);

/**
 * Colour of the deck at unit point p, for an icon of `size` pixels, without
 * the outline. `px` is the length of one pixel in unit coordinates.
 */
function surface(p, size, g) {
  const { P0, P2, P3, TOP, LEFT, RIGHT } = g;
  const px = 1 / size;
  if (insideConvex(p, TOP)) {
    const [s, t] = cardCoords(p, P0);
    // White border of the card back; pixel art draws it as a ring instead.
    const edge = size / 24 * px;
    if (size > 32 && (s * lenU < edge || (1 - s) * lenU < edge || t * lenV < edge || (1 - t) * lenV < edge)) return colours.margin;
    // A lattice along the card's edges, which the angle turns into diamonds.
    const cell = Math.max(4, size / 8) * px;
    const a = (s * lenU) / cell + 0.5, b = (t * lenV) / cell + 0.5;
    const fa = a - Math.floor(a), fb = b - Math.floor(b);
    const line = size <= 32 ? 0.25 : 0.14;
    if (size < 24) return s > 0.3 && s < 0.7 && t > 0.3 && t < 0.7 ? colours.blueLight : colours.blue;
    return fa < line || fb < line ? colours.blueLight : colours.blue;
  }
  const side = insideConvex(p, LEFT) ? "left" : insideConvex(p, RIGHT) ? "right" : null;
  if (!side) return null;
  // Depth below the top card's front edge, in pixels, sets the stripe of
  // alternating card edges.
  const edgeY = side === "left"
    ? P0[1] + ((p[0] - P0[0]) / V[0]) * V[1]
    : P3[1] + ((p[0] - P3[0]) / (P2[0] - P3[0])) * (P2[1] - P3[1]);
  const stripe = Math.max(1, size / 32);
  const band = Math.floor((p[1] - edgeY) * size / stripe) % 2;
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
      out.set(c, (y * size + x) * 4);
    }
  }
  return out;
}

function smooth(size) {
  const g = geometry(size);
  const { OUTLINE, FRONT_EDGES } = g;
  const line = size / 32; // outline width in pixels, as at 32 px
  return render(size, size, 4, (x, y) => {
    const p = [x / size, y / size];
    if (!insideConvex(p, OUTLINE)) return null;
    if (edgeDistance(p, OUTLINE) * size < line) return colours.outline;
    for (const [a, b] of FRONT_EDGES) {
      if (edgeDistance(p, [a, b]) * size < line / 2 + 0.25) return colours.outline;
    }
    return surface(p, size, g) ?? colours.outline;
  });
}

/** The deck icon as RGBA pixels, size * size * 4 bytes, rows from the top. */
export function deckIcon(size) {
  return size <= 32 ? pixelArt(size) : smooth(size);
}
