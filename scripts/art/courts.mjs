// Court cards: a framed, symmetric two-headed figure. The upper half is drawn
// once (in card units, x measured from the card's centre line) and shown a
// second time turned by 180 degrees, the way traditional court cards are.
import { num, place, circle, attrs } from "./svg.mjs";
import { suitShapes } from "./suits.mjs";

const colours = {
  red: "#cc1f1f",
  blue: "#1f4e9c",
  yellow: "#f2c12e",
  black: "#1a1a1a",
  skin: "#fbe4c6",
  white: "#ffffff",
  cheek: "#f4a6a0",
  steel: "#e4e7ec",
};

// Each suit and rank has its own dress (robe, central panel, trim), and two
// suits have their figures face the other way.
const { red, blue, yellow } = colours;
const dresses = {
  S: { K: [blue, yellow, red], Q: [red, yellow, blue], J: [blue, red, yellow] },
  H: { K: [red, yellow, blue], Q: [blue, yellow, red], J: [red, blue, yellow] },
  D: { K: [red, blue, yellow], Q: [blue, red, yellow], J: [red, yellow, blue] },
  C: { K: [blue, red, yellow], Q: [red, blue, yellow], J: [blue, yellow, red] },
};
const mirroredSuits = new Set(["H", "C"]);

function dress(suit, rank) {
  const [robe, panel, trim] = dresses[suit][rank];
  return { robe, panel, trim, mirror: mirroredSuits.has(suit) };
}

// Darker shade of each robe colour, for the woven dots of the robe.
const shade = { "#cc1f1f": "#96141a", "#1f4e9c": "#143873" };

const MIDDLE = 121.5; // just past the card's middle, so the halves overlap

function shapes(cx) {
  const p = (d) => place(d, { x: cx });
  const path = (d, fill, extra = "") => `<path d="${p(d)}" fill="${fill}"${extra}/>`;
  return { p, path };
}

/** Shoulders, robe, central panel and a few folds; common to every rank. */
function robe(path, d, rank) {
  const outline = `M-30 84C-40 86 -46 94 -48 106L-50 ${MIDDLE}L50 ${MIDDLE}L48 106C46 94 40 86 30 84Z`;
  const out = [
    path(outline, d.robe),
    path(outline, "url(#w)", ` stroke="none"`),
    // A trim along the shoulders' edge.
    path("M-29 87C-38 89 -43 96 -45 106M29 87C38 89 43 96 45 106", "none", ` stroke="${colours.yellow}" stroke-width="2.2"`),
    path(`M-12 85L-17 ${MIDDLE}L17 ${MIDDLE}L12 85Z`, d.panel),
  ];
  // Bands across the panel and folds in the robe.
  for (const y of [96, 106, 116]) out.push(path(`M${-12 - (y - 85) * 0.14} ${y}L${12 + (y - 85) * 0.14} ${y}`, "none", ` stroke="${d.trim}" stroke-width="2.4"`));
  out.push(path("M-38 98C-36 106 -34 112 -34 121M-28 96C-26 104 -25 112 -26 121M28 96C26 104 25 112 26 121", "none", ` stroke-width=".7"`));
  if (rank === "K") {
    // Ermine collar: white with black tails.
    out.push(path("M-26 82C-14 90 14 90 26 82L28 89C14 98 -14 98 -28 89Z", colours.white));
    for (const x of [-20, -10, 0, 10, 20]) out.push(path(`M${x} ${91 + Math.abs(x) * -0.05}L${x - 1.2} ${94}L${x + 1.2} 94Z`, colours.black));
  } else if (rank === "Q") {
    out.push(path("M-22 83C-12 92 12 92 22 83L22 87C12 96 -12 96 -22 87Z", d.trim));
    for (const x of [-14, -7, 0, 7, 14]) out.push(`<circle${attrs({ cx: x, cy: 93 - Math.abs(x) * 0.12, r: 1.6 })} fill="${colours.yellow}"/>`);
  } else {
    out.push(path("M-20 83L-8 94L0 86L8 94L20 83L24 86L8 99L0 91L-8 99L-24 86Z", d.trim));
  }
  return out;
}

function face(path, rank) {
  const rx = rank === "Q" ? 11.5 : 12.5;
  const out = [
    path("M-6 72L-6 87L6 87L6 72Z", colours.skin),
    `<ellipse${attrs({ cx: 0, cy: 62, rx, ry: 15 })} fill="${colours.skin}"/>`,
    `<circle${attrs({ cx: -6.8, cy: 66, r: 2.2 })} fill="${colours.cheek}" stroke="none"/>`,
    `<circle${attrs({ cx: 6.8, cy: 66, r: 2.2 })} fill="${colours.cheek}" stroke="none"/>`,
  ];
  const features = [
    `<ellipse${attrs({ cx: -4.8, cy: 60, rx: 1.7, ry: 1.1 })} fill="${colours.black}" stroke="none"/>`,
    `<ellipse${attrs({ cx: 4.8, cy: 60, rx: 1.7, ry: 1.1 })} fill="${colours.black}" stroke="none"/>`,
    path("M-8 56.6Q-5 54.6 -2 56.2M8 56.6Q5 54.6 2 56.2M0.2 59.5L1.6 66.5L-1 67.2", "none", ` stroke-width=".8"`),
  ];
  if (rank === "K") {
    features.push(path("M-12 64C-12 80 -6 89 0 91C6 89 12 80 12 64C9 71 5 73.5 0 73.5C-5 73.5 -9 71 -12 64Z", colours.yellow));
    features.push(path("M-6 77L-5 84M0 78L0 88M6 77L5 84", "none", ` stroke-width=".6"`));
    features.push(path("M-8 70.5Q-4 67 0 69.2Q4 67 8 70.5Q4 70 0 71Q-4 70 -8 70.5Z", colours.yellow, ` stroke-width=".7"`));
  } else {
    features.push(path("M-3.6 71Q0 73.6 3.6 71Q0 72 -3.6 71Z", colours.red, ` stroke-width=".6"`));
  }
  return [...out, ...features];
}

function hairBehind(path, rank) {
  const strands = (d) => path(d, "none", ` stroke-width=".6"`);
  if (rank === "K") return [path("M-15 50C-22 60 -22 76 -17 84L17 84C22 76 22 60 15 50Z", colours.yellow), strands("M-16 56C-19 64 -19 72 -16 80M16 56C19 64 19 72 16 80")];
  if (rank === "Q") return [path("M-13 48C-24 58 -22 80 -26 92L26 92C22 80 24 58 13 48Z", colours.yellow), strands("M-15 56C-19 66 -19 78 -22 88M15 56C19 66 19 78 22 88")];
  return [path("M-14 52C-20 60 -19 72 -15 78C-12 74 -13 64 -11 58ZM14 52C20 60 19 72 15 78C12 74 13 64 11 58Z", colours.yellow)];
}

function headwear(path, d, rank) {
  if (rank === "K") {
    return [
      path("M-14 48L-16 31L-8 38L0 28L8 38L16 31L14 48Z", colours.yellow),
      path("M-14.5 42L14.5 42L14.5 49L-14.5 49Z", colours.yellow),
      `<circle${attrs({ cx: -16, cy: 31, r: 2 })} fill="${colours.red}"/>`,
      `<circle${attrs({ cx: 0, cy: 28, r: 2.2 })} fill="${colours.blue}"/>`,
      `<circle${attrs({ cx: 16, cy: 31, r: 2 })} fill="${colours.red}"/>`,
      path("M-10 43.5L-6 43.5L-6 47.5L-10 47.5ZM-2 43.5L2 43.5L2 47.5L-2 47.5ZM6 43.5L10 43.5L10 47.5L6 47.5Z", d.trim, ` stroke-width=".6"`),
    ];
  }
  if (rank === "Q") {
    return [
      // Veil falling over both shoulders, then a small crown of three fleurons.
      path("M-13 45C-22 52 -25 72 -30 90L-20 90C-18 74 -16 58 -10 50ZM13 45C22 52 25 72 30 90L20 90C18 74 16 58 10 50Z", d.trim === colours.yellow ? d.panel : d.trim),
      path("M-12 49C-12 44 -6 41 0 41C6 41 12 44 12 49C6 46.5 -6 46.5 -12 49Z", colours.yellow),
      path("M-11 44L-12 35L-6 40L0 31L6 40L12 35L11 44Z", colours.yellow),
      `<circle${attrs({ cx: 0, cy: 30, r: 2.2 })} fill="${d.trim}"/>`,
      `<circle${attrs({ cx: -12, cy: 34, r: 1.7 })} fill="${d.trim}"/>`,
      `<circle${attrs({ cx: 12, cy: 34, r: 1.7 })} fill="${d.trim}"/>`,
    ];
  }
  return [
    // A soft cap with a band and a feather.
    path("M-16 51C-19 40 -7 33 4 34C15 35 21 41 18 51Z", d.robe),
    path("M-16.5 47.5L18.5 47.5L18 52L-16 52Z", colours.yellow),
    path("M13 41C20 31 28 26 37 27C31 32 25 38 18 45Z", colours.white),
    path("M15 42C22 35 28 30 35 28", "none", ` stroke-width=".6"`),
  ];
}

// Where the hand that holds the item is, per rank.
const hands = { K: [34, 106], Q: [-32, 105], J: [36.5, 104] };

/** The arm's sleeve, from the shoulder down to the holding hand, with a cuff. */
function sleeve(path, d, rank) {
  const [hx, hy] = hands[rank];
  const s = Math.sign(hx);
  const x = (dx) => hx + dx * s;
  return [
    path(`M${x(-12)} 86C${x(-10)} 96 ${x(-8)} 102 ${x(-6.5)} ${hy + 2}L${x(6.5)} ${hy + 2}C${x(7)} 100 ${x(8)} 92 ${x(5)} 84Z`, d.panel),
    path(`M${x(-10.5)} 93C${x(-8)} 95 ${x(-3)} 96 ${x(6.5)} 94`, "none", ` stroke="${d.trim}" stroke-width="2"`),
    path(`M${hx - 7} ${hy + 1}L${hx + 7} ${hy + 1}L${hx + 7} ${hy + 4.5}L${hx - 7} ${hy + 4.5}Z`, colours.white),
  ];
}

/** What the figure holds: a sword for the king, a flower for the queen, a halberd for the jack. */
function heldItem(path, d, rank) {
  if (rank === "K") {
    return [
      path("M31 96L31 36L34 29L37 36L37 96Z", colours.steel),
      path("M34 36L34 94", "none", ` stroke-width=".5"`),
      path("M24 95L44 95L44 99.5L24 99.5Z", colours.yellow),
      path("M32 99.5L36 99.5L36 112L32 112Z", colours.black),
      `<ellipse${attrs({ cx: 34, cy: 106, rx: 5.5, ry: 4.5 })} fill="${colours.skin}"/>`,
    ];
  }
  if (rank === "Q") {
    const petals = [0, 72, 144, 216, 288].map((a) => {
      const r = (a * Math.PI) / 180;
      return `<circle${attrs({ cx: -34 + Math.sin(r) * 4.2, cy: 64 - Math.cos(r) * 4.2, r: 3.6 })} fill="${colours.red}"/>`;
    });
    return [
      path("M-32 104C-34 92 -35 80 -34 66", "none", ` stroke="#2f7d32" stroke-width="1.6"`),
      path("M-34 84C-40 80 -43 76 -42 72C-37 74 -35 78 -34 84Z", "#2f7d32", ` stroke-width=".6"`),
      ...petals,
      `<circle${attrs({ cx: -34, cy: 64, r: 2.4 })} fill="${colours.yellow}"/>`,
      `<ellipse${attrs({ cx: -32, cy: 105, rx: 5.5, ry: 4.5 })} fill="${colours.skin}"/>`,
    ];
  }
  return [
    path(`M35 ${MIDDLE}L35 40L38 40L38 ${MIDDLE}Z`, "#8a5a2b"),
    path("M38 44C46 46 49 53 48 60C44 56 41 55 38 55Z", colours.steel),
    path("M35 45C30 44 28 41 28 38L35 41Z", colours.steel),
    path("M36.5 40L34.5 31L38.5 31Z", colours.steel),
    `<ellipse${attrs({ cx: 36.5, cy: 104, rx: 5.5, ry: 4.5 })} fill="${colours.skin}"/>`,
  ];
}

/** The court figure of one card, frame included. */
export function courtFigure(rank, suit, { W, H, colour }) {
  const cx = W / 2, cy = H / 2;
  const d = dress(suit, rank);
  const { path } = shapes(cx);
  // Everything is placed relative to the centre line; ellipses and circles
  // written with attrs() use local x, so they get moved here.
  const local = [
    ...hairBehind(path, rank),
    ...robe(path, d, rank),
    ...face(path, rank),
    ...headwear(path, d, rank),
    ...sleeve(path, d, rank),
    ...heldItem(path, d, rank),
  ].map((el) => el.replace(/ cx="(-?[\d.]+)"/, (_, x) => ` cx="${num(cx + Number(x))}"`));
  const weave = `<defs><pattern id="w" width="6" height="6" patternUnits="userSpaceOnUse"><circle cx="3" cy="3" r="0.9" fill="${shade[d.robe]}"/><circle cx="0" cy="0" r="0.6" fill="${shade[d.robe]}"/><circle cx="6" cy="6" r="0.6" fill="${shade[d.robe]}"/><circle cx="0" cy="6" r="0.6" fill="${shade[d.robe]}"/><circle cx="6" cy="0" r="0.6" fill="${shade[d.robe]}"/></pattern></defs>`;
  const figure = `<g stroke="${colours.black}" stroke-width=".9" stroke-linejoin="round">${local.join("")}</g>`;
  const mirrored = d.mirror ? `<g transform="matrix(-1 0 0 1 ${num(W)} 0)">${figure}</g>` : figure;
  // The suit, small, in the frame's upper corner and on a medallion at the chest.
  // The frame's pip goes in the upper corner away from the held item.
  const itemSide = Math.sign(hands[rank][0]) * (d.mirror ? -1 : 1);
  const framePip = `<path d="${place(suitShapes[suit], { x: itemSide > 0 ? 42 : W - 42, y: 39, sx: 0.15 })}" fill="${colour}"/>`;
  const medallion = `<circle${attrs({ cx, cy: 107.5, r: 8.5 })} fill="#fff" stroke="${colours.black}" stroke-width=".9"/>` +
    `<path d="${place(suitShapes[suit], { x: cx, y: 107.5, sx: 0.11 })}" fill="${colour}"/>`;
  const x0 = 31, y0 = 26;
  const frame = `<rect${attrs({ x: x0, y: y0, width: W - 2 * x0, height: H - 2 * y0 })} fill="none" stroke="${colours.black}" stroke-width="1.2"/>` +
    `<path d="M${x0} ${num(cy)}H${num(W - x0)}" stroke="${colours.black}" stroke-width=".9"/>`;
  return `${weave}<g id="f">${mirrored}${medallion}${framePip}</g><use xlink:href="#f" transform="rotate(180 ${num(cx)} ${num(cy)})"/>${frame}`;
}
