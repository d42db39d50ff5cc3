// Rewrites a drawing made with <use>, groups and transforms into a flat list
// of paths in the drawing's own coordinates, and joins paths of the same paint
// into one path wherever no picture can tell the difference. The web engine
// keeps every face image as a live document, where each element and each
// <use> clone costs memory, so the faces ship flat while being drawn the
// readable way.
import { num } from "./svg.mjs";

// Attributes that place or shape an element; every other one is paint and is
// inherited from groups and <use>.
const geometry = new Set(["id", "d", "x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "transform", "xlink:href", "href"]);

/** Parses the plain markup this generator writes: elements and attributes, no text. */
function parse(text) {
  const root = { tag: "#root", attrs: {}, children: [] };
  const stack = [root];
  for (const [, close, tag, attrText, selfClose] of text.matchAll(/<(\/?)([\w:]+)((?:\s+[\w:-]+="[^"]*")*)\s*(\/?)>/g)) {
    if (close) {
      stack.pop();
      continue;
    }
    const attrs = Object.fromEntries(Array.from(attrText.matchAll(/([\w:-]+)="([^"]*)"/g), ([, k, v]) => [k, v]));
    const node = { tag, attrs, children: [] };
    stack.at(-1).children.push(node);
    if (!selfClose) stack.push(node);
  }
  return root.children[0];
}

// Affine matrices as [a, b, c, d, e, f], the way SVG writes them.
const identity = [1, 0, 0, 1, 0, 0];
const multiply = ([a, b, c, d, e, f], [A, B, C, D, E, F]) =>
  [a * A + c * B, b * A + d * B, a * C + c * D, b * C + d * D, a * E + c * F + e, b * E + d * F + f];
const apply = ([a, b, c, d, e, f], x, y) => [a * x + c * y + e, b * x + d * y + f];
const isIdentity = (m) => m.every((v, i) => v === identity[i]);

function parseTransform(text = "") {
  let m = identity;
  for (const [, name, args] of text.matchAll(/(\w+)\(([^)]*)\)/g)) {
    const v = args.trim().split(/[\s,]+/).map(Number);
    const step = {
      translate: () => [1, 0, 0, 1, v[0], v[1] ?? 0],
      scale: () => [v[0], 0, 0, v[1] ?? v[0], 0, 0],
      matrix: () => v,
      rotate: () => {
        const t = (v[0] * Math.PI) / 180, cos = Math.cos(t), sin = Math.sin(t);
        const [cx = 0, cy = 0] = v.slice(1);
        // Exact for the quarter turns, so a half turn does not leave 1e-16 residues.
        const [c, s] = [Math.round(cos * 1e12) / 1e12, Math.round(sin * 1e12) / 1e12];
        return [c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy];
      },
    }[name];
    if (!step) throw new Error(`flatten: unsupported transform ${name}`);
    m = multiply(m, step());
  }
  return m;
}

/** The outline of a basic shape as path data with absolute commands. */
function shapePath(tag, a) {
  const n = (k, fallback = 0) => (a[k] === undefined ? fallback : Number(a[k]));
  if (tag === "path") return a.d;
  if (tag === "circle" || tag === "ellipse") {
    const cx = n("cx"), cy = n("cy");
    const rx = tag === "circle" ? n("r") : n("rx"), ry = tag === "circle" ? n("r") : n("ry");
    return `M${cx - rx} ${cy}A${rx} ${ry} 0 1 0 ${cx + rx} ${cy}A${rx} ${ry} 0 1 0 ${cx - rx} ${cy}Z`;
  }
  if (tag === "rect") {
    const x = n("x"), y = n("y"), w = n("width"), h = n("height");
    const rx = Math.min(n("rx", n("ry")), w / 2), ry = Math.min(n("ry", n("rx")), h / 2);
    if (!rx || !ry) return `M${x} ${y}H${x + w}V${y + h}H${x}Z`;
    const arc = (ex, ey) => `A${rx} ${ry} 0 0 1 ${ex} ${ey}`;
    return `M${x + rx} ${y}H${x + w - rx}${arc(x + w, y + ry)}V${y + h - ry}${arc(x + w - rx, y + h)}` +
      `H${x + rx}${arc(x, y + h - ry)}V${y + ry}${arc(x + rx, y)}Z`;
  }
  throw new Error(`flatten: unsupported element <${tag}>`);
}

const arity = { M: 2, L: 2, H: 1, V: 1, C: 6, Q: 4, A: 7, Z: 0 };

/** A coordinate as written: two decimals, no leading zero. */
const coord = (v) => num(v).replace(/^(-?)0\./, "$1.");

/**
 * Maps absolute path data through a matrix that keeps the axes (any mix of
 * scaling, mirroring, half turns and moves), which is all the drawings use.
 * Returns the new data, each subpath started absolutely and continued in
 * relative steps (so repeated shapes repeat their text, which compresses),
 * and the corners of a box holding the whole outline.
 */
function transformPath(d, m) {
  const [a, b, c, dd] = m;
  if (b !== 0 || c !== 0) throw new Error("flatten: only axis-keeping transforms are supported");
  const out = [];
  const xs = [], ys = [];
  // Steps are taken between rounded points, so rounding never accumulates.
  const round = (v) => Math.round(v * 100) / 100;
  let pen = [0, 0], start = [0, 0], cur = [0, 0];
  const point = (x, y) => {
    const [px, py] = apply(m, x, y);
    xs.push(px);
    ys.push(py);
    return [round(px), round(py)];
  };
  const step = ([x, y]) => `${coord(x - pen[0])} ${coord(y - pen[1])}`;
  for (const [, cmd, args] of d.matchAll(/([A-Za-z])([^A-Za-z]*)/g)) {
    if (!(cmd in arity)) throw new Error(`flatten: unsupported path command ${cmd}`);
    const v = (args.match(/-?\d*\.?\d+(?:e-?\d+)?/gi) ?? []).map(Number);
    const k = arity[cmd];
    if (k === 0) {
      out.push("z");
      pen = start;
      continue;
    }
    if (v.length === 0 || v.length % k) throw new Error(`flatten: bad arguments to ${cmd}`);
    for (let i = 0; i < v.length; i += k) {
      const s = v.slice(i, i + k);
      let end;
      if (cmd === "M") {
        end = point(s[0], s[1]);
        out.push(`M${coord(end[0])} ${coord(end[1])}`);
        start = end;
      } else if (cmd === "H" || cmd === "V") {
        const target = cmd === "H" ? [s[0], cur[1]] : [cur[0], s[0]];
        end = point(...target);
        cur = target;
        out.push(cmd === "H" ? `h${coord(end[0] - pen[0])}` : `v${coord(end[1] - pen[1])}`);
        pen = end;
        continue;
      } else if (cmd === "A") {
        const [rx, ry, rot, large, sweep, x, y] = s;
        const [sx, sy] = [Math.abs(a), Math.abs(dd)];
        end = point(x, y);
        // A mirror turns the arc's direction; any arc lies within two radii of its end.
        out.push(`a${coord(rx * sx)} ${coord(ry * sy)} ${rot} ${large} ${a * dd < 0 ? 1 - sweep : sweep} ${step(end)}`);
        const reach = 2 * Math.max(rx * sx, ry * sy);
        xs.push(xs.at(-1) - reach, xs.at(-1) + reach);
        ys.push(ys.at(-1) - reach, ys.at(-1) + reach);
      } else {
        const pts = [];
        for (let j = 0; j < k; j += 2) pts.push(point(s[j], s[j + 1]));
        end = pts.at(-1);
        out.push(cmd.toLowerCase() + pts.map(step).join(" "));
      }
      cur = [s[k - 2], s[k - 1]];
      pen = end;
    }
  }
  // A command repeats without its letter; M cannot, as its repeats mean l.
  const text = out.map((o, i) => (i > 0 && o[0] !== "M" && o[0] === out[i - 1][0] ? ` ${o.slice(1)}` : o)).join("").replace(/ -/g, "-");
  return { d: text, box: [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)] };
}

/** Paint attributes as the element's own, with what no longer applies left out. */
function settlePaint(paint, scale) {
  const p = { ...paint };
  if (p.stroke === undefined || p.stroke === "none") {
    for (const k of Object.keys(p)) if (k.startsWith("stroke")) delete p[k];
  } else {
    // Stroke widths are lengths in the element's own units.
    p["stroke-width"] = num(Number(p["stroke-width"] ?? 1) * scale, 3);
  }
  return p;
}

/** Every shape of the drawing in paint order, its paint resolved and its transform applied. */
function shapesOf(node, ids, m = identity, inherited = {}) {
  const own = node.tag === "svg" ? {} : Object.fromEntries(Object.entries(node.attrs).filter(([k]) => !geometry.has(k)));
  const paint = { ...inherited, ...own };
  const here = multiply(m, parseTransform(node.attrs.transform));
  const { tag } = node;
  if (tag === "defs" || tag === "pattern") return [];
  if (tag === "svg" || tag === "g") return node.children.flatMap((child) => shapesOf(child, ids, here, paint));
  if (tag === "use") {
    const target = ids.get((node.attrs["xlink:href"] ?? node.attrs.href).slice(1));
    const at = multiply(here, [1, 0, 0, 1, Number(node.attrs.x ?? 0), Number(node.attrs.y ?? 0)]);
    return shapesOf(target, ids, at, paint);
  }
  const d = shapePath(tag, node.attrs);
  const scale = Math.sqrt(Math.abs(here[0] * here[3] - here[1] * here[2]));
  const settled = settlePaint(paint, scale);
  const { d: placed, box } = transformPath(d, here);
  if (Object.values(settled).some((v) => v.startsWith("url("))) {
    // A paint server tiles in the shape's own units, so such a shape keeps
    // its transform rather than have its tiles move.
    const local = settlePaint(paint, 1);
    return [{ d: transformPath(d, identity).d, paint: local, transform: isIdentity(here) ? null : here, box }];
  }
  return [{ d: placed, paint: settled, transform: null, box }];
}

// How far paint can reach past a shape's outline box: half the stroke, more
// at sharp mitred corners, and a unit of room so that no pixel of anti-aliasing
// is shared at the sizes the cards are drawn.
function reach(shape) {
  const w = shape.paint.stroke ? Number(shape.paint["stroke-width"]) : 0;
  return (w / 2) * (shape.paint["stroke-linejoin"] === "round" ? 1 : 4) + 1;
}

function overlaps(p, q) {
  const r = reach(p) + reach(q);
  return p.box[0] - r < q.box[2] && q.box[0] - r < p.box[2] && p.box[1] - r < q.box[3] && q.box[1] - r < p.box[3];
}

/**
 * Joins shapes of identical paint into one path. Only shapes that touch
 * nothing else of the same path are joined, so fill rules and strokes meet
 * nothing new, and every pair of shapes that overlap is still painted in its
 * order: two shapes are not joined when a chain of overlapping shapes runs
 * from one to the other, since one of that chain would have to be painted
 * both before and after the joined path. Apart from that the paths keep the
 * order of their first shapes.
 */
function join(shapes) {
  const n = shapes.length;
  const after = shapes.map((s, i) => shapes.flatMap((t, j) => (j > i && overlaps(s, t) ? [j] : [])));
  const group = shapes.map((_, i) => i); // each shape's path, named by its first shape
  const members = shapes.map((_, i) => [i]);
  const keys = shapes.map((s) => (s.transform ? null : JSON.stringify(s.paint)));
  const reaches = (from, to) => {
    const seen = new Set([from]);
    const todo = [from];
    while (todo.length) {
      for (const i of members[todo.pop()]) {
        for (const j of after[i]) {
          const g = group[j];
          if (g === to) return true;
          if (!seen.has(g)) seen.add(g), todo.push(g);
        }
      }
    }
    return false;
  };
  for (let x = 0; x < n; x++) {
    if (keys[x] === null) continue;
    for (let g = 0; g < x; g++) {
      if (group[g] !== g || keys[g] !== keys[x]) continue;
      if (members[g].some((i) => overlaps(shapes[i], shapes[x]))) continue;
      if (reaches(g, x) || reaches(x, g)) continue;
      for (const i of members[x]) group[i] = g;
      members[g].push(...members[x]);
      members[x] = [];
      break;
    }
  }
  // Paint order: a path once every path it overlaps from below is painted,
  // the earliest such path first.
  const paths = members.flatMap((m, g) => (m.length ? [g] : []));
  const below = new Map(paths.map((g) => [g, new Set()]));
  for (const g of paths) for (const i of members[g]) for (const j of after[i]) if (group[j] !== g) below.get(group[j]).add(g);
  const order = [];
  const done = new Set();
  while (order.length < paths.length) {
    const next = paths.find((g) => !done.has(g) && [...below.get(g)].every((b) => done.has(b)));
    order.push(next);
    done.add(next);
  }
  return order.map((g) => {
    const first = shapes[g];
    const transform = first.transform ? ` transform="matrix(${first.transform.map((v) => num(v)).join(" ")})"` : "";
    const paint = Object.entries(first.paint).map(([k, v]) => ` ${k}="${v}"`).join("");
    return `<path d="${members[g].map((i) => shapes[i].d).join("")}"${transform}${paint}/>`;
  }).join("");
}

/** The drawing's patterns, their tiles flattened the same way. */
function patterns(node) {
  if (node.tag === "pattern") {
    const a = Object.entries(node.attrs).map(([k, v]) => ` ${k}="${v}"`).join("");
    return [`<pattern${a}>${join(node.children.flatMap((child) => shapesOf(child, new Map())))}</pattern>`];
  }
  return node.children.flatMap(patterns);
}

/** The SVG text of a drawing, flat: the root's attributes, patterns, then paths. */
export function flatten(svgText) {
  const svg = parse(svgText);
  const ids = new Map();
  const collect = (node) => {
    if (node.attrs.id) ids.set(node.attrs.id, node);
    node.children.forEach(collect);
  };
  collect(svg);
  const rootAttrs = Object.entries(svg.attrs).filter(([k]) => k !== "xmlns:xlink").map(([k, v]) => ` ${k}="${v}"`).join("");
  return `<svg${rootAttrs}>${patterns(svg).join("")}${join(shapesOf(svg, ids))}</svg>\n`;
}
