// Minimal PNG and ICO writers, so the art needs nothing beyond node:zlib.
import { deflateSync } from "node:zlib";

const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "latin1");
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

const paeth = (a, b, c) => {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
};

// Filters one scanline all five ways and keeps the one with the smallest sum
// of absolute byte values: the usual heuristic, and deterministic.
function filterRows(raw, width, height, bpp) {
  const stride = width * bpp;
  const out = Buffer.alloc((stride + 1) * height);
  const zero = Buffer.alloc(stride);
  const cand = Array.from({ length: 5 }, () => Buffer.alloc(stride));
  for (let y = 0; y < height; y++) {
    const row = raw.subarray(y * stride, (y + 1) * stride);
    const prev = y > 0 ? raw.subarray((y - 1) * stride, y * stride) : zero;
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? row[i - bpp] : 0;
      const b = prev[i];
      const c = i >= bpp ? prev[i - bpp] : 0;
      const x = row[i];
      cand[0][i] = x;
      cand[1][i] = (x - a) & 0xff;
      cand[2][i] = (x - b) & 0xff;
      cand[3][i] = (x - ((a + b) >> 1)) & 0xff;
      cand[4][i] = (x - paeth(a, b, c)) & 0xff;
    }
    let best = 0, bestSum = Infinity;
    for (let f = 0; f < 5; f++) {
      let sum = 0;
      for (let i = 0; i < stride; i++) { const v = cand[f][i]; sum += v < 128 ? v : 256 - v; }
      if (sum < bestSum) { bestSum = sum; best = f; }
    }
    out[y * (stride + 1)] = best;
    cand[best].copy(out, y * (stride + 1) + 1);
  }
  return out;
}

// Rows as they are, each behind a "None" filter byte.
function unfilteredRows(raw, stride, height) {
  const out = Buffer.alloc((stride + 1) * height);
  for (let y = 0; y < height; y++) raw.copy(out, y * (stride + 1) + 1, y * stride, (y + 1) * stride);
  return out;
}

const deflate = (rows) => deflateSync(rows, { level: 9, memLevel: 9 });

function ihdr(width, height, colourType) {
  const h = Buffer.alloc(13);
  h.writeUInt32BE(width, 0);
  h.writeUInt32BE(height, 4);
  h[8] = 8; // bit depth
  h[9] = colourType;
  return h; // compression, filter and interlace bytes stay 0
}

const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

/** Encodes 8-bit RGBA pixels (width * height * 4 bytes, rows from the top). */
export function encodeRgbaPng(width, height, rgba) {
  if (rgba.length !== width * height * 4) throw new Error("encodeRgbaPng: pixel buffer has the wrong size");
  const raw = Buffer.from(rgba.buffer, rgba.byteOffset, rgba.length);
  // Drawings of a few flat colours compress far better unfiltered, where the
  // runs of one colour stay runs; photographs and gradients want the filters.
  // Both are cheap to try, so the smaller one is kept.
  const [filtered, plain] = [filterRows(raw, width, height, 4), unfilteredRows(raw, width * 4, height)].map(deflate);
  const data = plain.length < filtered.length ? plain : filtered;
  return Buffer.concat([signature, chunk("IHDR", ihdr(width, height, 6)), chunk("IDAT", data), chunk("IEND", Buffer.alloc(0))]);
}

/**
 * Encodes an indexed image: `indices` holds one palette index per pixel and
 * `palette` a list of [r, g, b]. Rows are left unfiltered, because filtering
 * palette indices only scrambles the repeats that deflate feeds on.
 */
export function encodeIndexedPng(width, height, indices, palette) {
  if (indices.length !== width * height) throw new Error("encodeIndexedPng: index buffer has the wrong size");
  if (palette.length < 1 || palette.length > 256) throw new Error("encodeIndexedPng: palette must hold 1 to 256 colours");
  const plte = Buffer.alloc(palette.length * 3);
  palette.forEach(([r, g, b], i) => { plte[i * 3] = r; plte[i * 3 + 1] = g; plte[i * 3 + 2] = b; });
  const data = deflate(unfilteredRows(Buffer.from(indices.buffer, indices.byteOffset, indices.length), width, height));
  return Buffer.concat([signature, chunk("IHDR", ihdr(width, height, 3)), chunk("PLTE", plte), chunk("IDAT", data), chunk("IEND", Buffer.alloc(0))]);
}

/**
 * Packs square PNG images into an icon file. Every entry is stored as PNG,
 * which Windows (since Vista) and every browser read at any size.
 */
export function encodeIco(images) {
  const header = Buffer.alloc(6 + 16 * images.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2); // type: icon
  header.writeUInt16LE(images.length, 4);
  let offset = header.length;
  images.forEach(({ size, png }, i) => {
    const e = 6 + 16 * i;
    header[e] = size >= 256 ? 0 : size; // 0 stands for 256
    header[e + 1] = size >= 256 ? 0 : size;
    header[e + 2] = 0; // no palette
    header[e + 3] = 0;
    header.writeUInt16LE(1, e + 4); // colour planes
    header.writeUInt16LE(32, e + 6); // bits per pixel
    header.writeUInt32LE(png.length, e + 8);
    header.writeUInt32LE(offset, e + 12);
    offset += png.length;
  });
  return Buffer.concat([header, ...images.map((i) => i.png)]);
}
