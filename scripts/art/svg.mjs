// Helpers for writing compact SVG by hand: numbers rounded to two decimals,
// and path data moved and scaled as a whole.

/** A number with at most `digits` decimals and no trailing zeros. */
export function num(n, digits = 2) {
  const scale = 10 ** digits;
  const r = Math.round(n * scale) / scale;
  return Object.is(r, -0) ? "0" : String(r);
}

/**
 * Moves and scales path data written with absolute M, L, C, Q and Z commands
 * only, whose numbers therefore come in x, y pairs.
 */
export function place(d, { x = 0, y = 0, sx = 1, sy = sx } = {}) {
  const tokens = d.match(/[A-Z]|-?\d*\.?\d+(?:e-?\d+)?/gi) ?? [];
  const out = [];
  let pair = [];
  for (const t of tokens) {
    if (/^[A-Z]$/i.test(t)) {
      if (!/[MLCQZ]/.test(t)) throw new Error(`place: unsupported command ${t}`);
      out.push(t);
      continue;
    }
    pair.push(Number(t));
    if (pair.length === 2) {
      out.push(`${num(x + pair[0] * sx)} ${num(y + pair[1] * sy)}`);
      pair = [];
    }
  }
  if (pair.length) throw new Error("place: odd number of coordinates");
  // Commands and coordinate pairs only need separating where a number follows a number.
  return out.join(" ").replace(/ ?([MLCQZ]) ?/g, "$1");
}

/** A circle as four cubic curves (clockwise on screen), for use inside one path. */
export function circle(cx, cy, r) {
  const k = 0.5523 * r;
  return `M${cx + r} ${cy}C${cx + r} ${cy + k} ${cx + k} ${cy + r} ${cx} ${cy + r}` +
    `C${cx - k} ${cy + r} ${cx - r} ${cy + k} ${cx - r} ${cy}` +
    `C${cx - r} ${cy - k} ${cx - k} ${cy - r} ${cx} ${cy - r}` +
    `C${cx + k} ${cy - r} ${cx + r} ${cy - k} ${cx + r} ${cy}Z`;
}

/** Escapes nothing: every attribute value here is produced by this code. */
export function attrs(o) {
  return Object.entries(o).map(([k, v]) => ` ${k}="${typeof v === "number" ? num(v) : v}"`).join("");
}
