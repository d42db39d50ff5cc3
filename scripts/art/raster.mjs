// A tiny software rasteriser: each pixel asks a shading function for the
// colour at a few sample points and keeps their average, which is all the
// anti-aliasing the generated images need.

/**
 * Renders a width * height RGBA image. `shade(x, y)` gets the sample point in
 * pixel units and returns [r, g, b, a] (channels 0-255) or null for nothing.
 * `samples` is the number of sub-samples per axis (1 gives hard pixel edges).
 */
export function render(width, height, samples, shade) {
  const out = new Uint8Array(width * height * 4);
  const n = samples * samples;
  for (let py = 0; py < height; py++) {
    for (let px = 0; px < width; px++) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < samples; sy++) {
        for (let sx = 0; sx < samples; sx++) {
          const c = shade(px + (sx + 0.5) / samples, py + (sy + 0.5) / samples);
          if (!c) continue;
          const al = c[3] / 255;
          r += c[0] * al; g += c[1] * al; b += c[2] * al; a += al;
        }
      }
      const i = (py * width + px) * 4;
      if (a > 0) {
        out[i] = Math.round(r / a);
        out[i + 1] = Math.round(g / a);
        out[i + 2] = Math.round(b / a);
        out[i + 3] = Math.round((a / n) * 255);
      }
    }
  }
  return out;
}

/** Parses "#rrggbb" into [r, g, b, 255]. */
export function hex(s) {
  const v = parseInt(s.slice(1), 16);
  return [(v >> 16) & 255, (v >> 8) & 255, v & 255, 255];
}

/** Distance from point p to the segment a-b. */
export function segmentDistance(p, a, b) {
  const dx = b[0] - a[0], dy = b[1] - a[1];
  const len2 = dx * dx + dy * dy;
  const t = len2 === 0 ? 0 : Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2));
  return Math.hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

/** True when p lies inside the convex polygon (either winding). */
export function insideConvex(p, poly) {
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

/** Distance from p to the nearest edge of a polygon. */
export function edgeDistance(p, poly) {
  let d = Infinity;
  for (let i = 0; i < poly.length; i++) d = Math.min(d, segmentDistance(p, poly[i], poly[(i + 1) % poly.length]));
  return d;
}

/**
 * Signed distance to a rounded rectangle (negative inside), given its
 * top-left corner, size and corner radius.
 */
export function roundedRectDistance(x, y, left, top, w, h, radius) {
  const cx = left + w / 2, cy = top + h / 2;
  const qx = Math.abs(x - cx) - (w / 2 - radius);
  const qy = Math.abs(y - cy) - (h / 2 - radius);
  const outside = Math.hypot(Math.max(qx, 0), Math.max(qy, 0));
  return outside + Math.min(Math.max(qx, qy), 0) - radius;
}

/** Scales an RGBA image by an integer factor, copying each pixel into a block. */
export function upscale(rgba, width, height, factor) {
  const w2 = width * factor;
  const out = new Uint8Array(w2 * height * factor * 4);
  for (let y = 0; y < height * factor; y++) {
    for (let x = 0; x < w2; x++) {
      const s = ((Math.floor(y / factor) * width) + Math.floor(x / factor)) * 4;
      out.set(rgba.subarray(s, s + 4), (y * w2 + x) * 4);
    }
  }
  return out;
}
