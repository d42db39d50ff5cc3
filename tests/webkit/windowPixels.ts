// Reading the game's window from the outside, as raw pixels: whether the
// board shows a fresh deal, judged only by what is on the screen.
import { sleep } from "../support/sleep";

/** An image as RGB rows. */
export interface Shot {
  rgb: Uint8Array;
  width: number;
}

/** A binary PPM image (8 bits a channel). */
export function parsePpm(data: Buffer): Shot {
  // P6 header: magic, width, height, maximum value, each followed by white space.
  const header = /^P6\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(data.subarray(0, 64).toString("latin1"));
  if (header === null) throw new Error("not a PPM image");
  return { rgb: new Uint8Array(data.subarray(header[0].length)), width: Number(header[1]) };
}

/** A stretch of pixel columns whose lowest near-white pixel is on one row. */
export interface Ledge {
  left: number;
  width: number;
  bottom: number;
}

const isWhite = (rgb: Uint8Array, i: number) => rgb[3 * i]! > 225 && rgb[3 * i + 1]! > 225 && rgb[3 * i + 2]! > 225;

/**
 * The image's lowest near-white pixel in every pixel column, cut into stretches
 * at least `minWidth` wide where it lies on the same row (±1). Card faces have
 * white margins, so over a column of cards that row is the bottom edge of the
 * card on top.
 */
export function whiteLedges(rgb: Uint8Array, width: number, minWidth = 50): Ledge[] {
  const height = Math.floor(rgb.length / 3 / width);
  const lowest = Array.from({ length: width }, (_, x) => {
    for (let y = height - 1; y >= 0; y--) if (isWhite(rgb, y * width + x)) return y;
    return -1;
  });
  const ledges: Ledge[] = [];
  let start = 0;
  for (let x = 1; x <= width; x++) {
    if (x < width && lowest[x] !== -1 && Math.abs(lowest[x]! - lowest[start]!) <= 1) continue;
    if (lowest[start] !== -1 && x - start >= minWidth) ledges.push({ left: start, width: x - start, bottom: lowest[start]! });
    start = x;
  }
  return ledges;
}

/**
 * Whether the ledges are those of a freshly dealt tableau: seven columns side
 * by side whose face-up top cards end one fixed step lower per column, as
 * columns of one to seven cards do.
 */
export function showsDealtTableau(ledges: readonly Ledge[]): boolean {
  if (ledges.length !== 7) return false;
  // The mean step: at a fractional zoom single steps round to a pixel more or less.
  const step = (ledges[6]!.bottom - ledges[0]!.bottom) / 6;
  return step >= 8 && ledges.every((ledge, k) => Math.abs(ledge.bottom - (ledges[0]!.bottom + k * step)) <= 2);
}

/** Takes shots until `shows` holds for their white ledges (and the pixels themselves). */
export async function waitForScreen(
  shoot: () => Promise<Shot>,
  what: string,
  shows: (ledges: Ledge[], shot: Shot) => boolean,
  timeout = 20_000,
): Promise<void> {
  const deadline = Date.now() + timeout;
  for (;;) {
    const shot = await shoot();
    if (shows(whiteLedges(shot.rgb, shot.width), shot)) return;
    if (Date.now() > deadline) throw new Error(`the window never showed ${what}`);
    await sleep(100);
  }
}
