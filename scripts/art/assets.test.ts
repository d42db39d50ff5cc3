// @vitest-environment jsdom
// Checks the committed images: they are what the generator makes today, every
// face is a well-formed SVG of the card's size whose references resolve, and
// every raster has the size and format the game and the host expect.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { inflateSync } from "node:zlib";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, describe, expect, test } from "vitest";
import { cardDrawing } from "./cards.mjs";
import { rasterise } from "./rasterise.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const ranks = ["A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"];
const suits = ["S", "H", "D", "C"];
const faces = suits.flatMap((s) => ranks.map((r) => `${r}${s}`));

function filesUnder(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = join(dir, name);
    return statSync(full).isDirectory() ? filesUnder(full) : [full];
  });
}

function pngHeader(bytes: Buffer) {
  expect(bytes.subarray(0, 8).toString("hex")).toBe("89504e470d0a1a0a");
  expect(bytes.subarray(12, 16).toString("latin1")).toBe("IHDR");
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20), depth: bytes[24], colourType: bytes[25] };
}

function icoImages(bytes: Buffer) {
  expect(bytes.subarray(0, 4).toString("hex")).toBe("00000100");
  const count = bytes.readUInt16LE(4);
  return Array.from({ length: count }, (_, i) => {
    const e = 6 + 16 * i;
    const size = bytes[e] === 0 ? 256 : bytes[e]!;
    const length = bytes.readUInt32LE(e + 8), offset = bytes.readUInt32LE(e + 12);
    expect(offset + length).toBeLessThanOrEqual(bytes.length);
    const png = pngHeader(bytes.subarray(offset, offset + length));
    expect([png.width, png.height, png.colourType]).toEqual([size, size, 6]);
    return size;
  });
}

/** Decodes a non-interlaced 8-bit PNG into its header, palette and unfiltered rows. */
function decodePng(bytes: Buffer) {
  const header = pngHeader(bytes);
  const idat: Buffer[] = [];
  let palette: Buffer = Buffer.alloc(0);
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.subarray(at + 4, at + 8).toString("latin1");
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IDAT") idat.push(data);
    if (type === "PLTE") palette = data;
    at += 12 + length;
  }
  const bpp = header.colourType === 6 ? 4 : header.colourType === 2 ? 3 : 1;
  const stride = header.width * bpp;
  const raw = inflateSync(Buffer.concat(idat));
  const pixels = Buffer.alloc(stride * header.height);
  for (let y = 0; y < header.height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; i++) {
      const x = raw[y * (stride + 1) + 1 + i]!;
      const a = i >= bpp ? pixels[y * stride + i - bpp]! : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i]! : 0;
      const c = i >= bpp && y > 0 ? pixels[(y - 1) * stride + i - bpp]! : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predictor = [0, a, b, (a + b) >> 1, paeth][filter!];
      if (predictor === undefined) throw new Error(`bad filter ${filter}`);
      pixels[y * stride + i] = (x + predictor) & 0xff;
    }
  }
  return { ...header, palette, pixels };
}

// Compressed bytes may differ between zlib builds, so images compare by their
// decoded pixels; everything else compares byte for byte.
function sameContent(file: string, made: Buffer, committed: Buffer): boolean {
  if (file.endsWith(".png")) {
    const m = decodePng(made), c = decodePng(committed);
    return m.width === c.width && m.height === c.height && m.colourType === c.colourType &&
      m.palette.equals(c.palette) && m.pixels.equals(c.pixels);
  }
  if (file.endsWith(".ico")) {
    const entries = (b: Buffer) => Array.from({ length: b.readUInt16LE(4) }, (_, i) => {
      const e = 6 + 16 * i;
      return { head: b.subarray(e, e + 8), png: b.subarray(b.readUInt32LE(e + 12), b.readUInt32LE(e + 12) + b.readUInt32LE(e + 8)) };
    });
    const m = entries(made), c = entries(committed);
    return made.subarray(0, 6).equals(committed.subarray(0, 6)) && m.length === c.length &&
      m.every((e, i) => e.head.equals(c[i]!.head) && sameContent(".png", e.png, c[i]!.png));
  }
  return made.equals(committed);
}

describe("generator", () => {
  const out = mkdtempSync(join(tmpdir(), "art-"));
  afterAll(() => rmSync(out, { recursive: true, force: true }));

  test("regenerates the committed files", () => {
    execFileSync(process.execPath, [join(root, "scripts/art/generate.mjs"), "--out", out]);
    const made = filesUnder(out).map((f) => relative(out, f)).sort();
    expect(made.length).toBeGreaterThan(0);
    for (const file of made) {
      expect(sameContent(file, readFileSync(join(out, file)), readFileSync(join(root, file))), file).toBe(true);
    }
  }, 60_000);
});

describe("card faces", () => {
  test.each(faces)("%s is a flat, card-sized SVG whose references resolve", (name) => {
    const text = readFileSync(join(root, "web/assets/cards", `${name}.svg`), "utf8");
    expect(text.length).toBeLessThan(25_000);
    const doc = new DOMParser().parseFromString(text, "image/svg+xml");
    expect(doc.getElementsByTagName("parsererror")).toHaveLength(0);
    const svg = doc.documentElement;
    expect(svg.getAttribute("viewBox")).toBe("0 0 167.0869141 242.6669922");
    expect([svg.getAttribute("width"), svg.getAttribute("height")]).toEqual(["167.0869141", "242.6669922"]);
    // Each <use> would hold a clone of what it shows in the engine's memory.
    expect(doc.getElementsByTagName("use")).toHaveLength(0);
    const ids = new Set(Array.from(doc.querySelectorAll("[id]"), (e) => e.id));
    for (const [, ref] of text.matchAll(/url\(#([^)]+)\)/g)) expect(ids.has(ref!), ref).toBe(true);
    // Number cards are drawn with one large pip per point.
    const rank = name.slice(0, -1);
    const pips = cardDrawing(rank, name.slice(-1)).match(/xlink:href="#p"/g) ?? [];
    expect(pips).toHaveLength(/^\d+$/.test(rank) ? Number(rank) : 0);
  });

  // resvg covers an edge pixel in sixteenths, so merely moving an edge by a
  // hundredth of a unit changes a few hundred edge pixels by up to a quarter.
  // Anything that really changes the picture changes some pixel by far more.
  test.each(faces)("%s as shipped looks as drawn", (name) => {
    const drawn = rasterise(cardDrawing(name.slice(0, -1), name.slice(-1)), 2);
    const shipped = rasterise(readFileSync(join(root, "web/assets/cards", `${name}.svg`), "utf8"), 2);
    expect([shipped.width, shipped.height]).toEqual([drawn.width, drawn.height]);
    let worst = 0, differing = 0;
    for (let i = 0; i < drawn.rgba.length; i += 4) {
      let d = 0;
      for (let k = i; k < i + 4; k++) d = Math.max(d, Math.abs(drawn.rgba[k]! - shipped.rgba[k]!));
      worst = Math.max(worst, d);
      if (d) differing++;
    }
    expect(worst).toBeLessThanOrEqual(80);
    expect(differing).toBeLessThan(drawn.width * drawn.height * 0.01);
  });
});

describe("raster images", () => {
  test.each([
    ["web/assets/cards/FDC.png", 379, 530, 6],
    ["web/assets/paper.png", 1920, 1080, 3],
    ...[16, 24, 32, 48, 64, 256].map((s) => [`host/icons/${s}x${s}.png`, s, s, 6] as const),
  ] as const)("%s is %i x %i", (file, width, height, colourType) => {
    const header = pngHeader(readFileSync(join(root, file)));
    expect(header).toEqual({ width, height, depth: 8, colourType });
  });

  test("the card back's soft edge keeps the border's light grey, not a colour darkened by its coverage", () => {
    const back = decodePng(readFileSync(join(root, "web/assets/cards/FDC.png")));
    const soft = [];
    // Faint pixels are left out: their colour cannot be told to within a few steps.
    for (let i = 0; i < back.pixels.length; i += 4) if (back.pixels[i + 3]! >= 64 && back.pixels[i + 3]! < 255) soft.push(i);
    expect(soft.length).toBeGreaterThan(0);
    for (const i of soft) expect(Math.min(...back.pixels.subarray(i, i + 3)), `pixel ${i / 4}`).toBeGreaterThanOrEqual(195);
  });

  test("icons hold the expected sizes and the window icon is raw 32 x 32 RGBA", () => {
    expect(icoImages(readFileSync(join(root, "web/assets/favicon.ico")))).toEqual([16, 32, 48]);
    expect(icoImages(readFileSync(join(root, "host/icons/solitaire.ico")))).toEqual([16, 24, 32, 48, 64, 256]);
    const rgba = readFileSync(join(root, "host/icons/window-icon-32.rgba"));
    expect(rgba.length).toBe(4096);
    // Transparent corner, opaque deck in the middle.
    expect(rgba[3]).toBe(0);
    expect(rgba[(16 * 32 + 16) * 4 + 3]).toBe(255);
  });
});
