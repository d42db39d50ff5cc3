// Where the display has drawn lately, so that the fade covers only that.
//
// Every frame the fade multiplies the alpha of every pixel by 1 − opacity. A
// pixel last drawn on more than a few frames ago has already faded to nothing
// (or to a value the fade no longer changes, once the canvas's 8-bit
// rounding holds it), so fading it again changes nothing. Fading only the
// bounds of recent drawing leaves every pixel as a fade of the whole canvas
// would, and the web view repaints just that part of the window each frame
// instead of all of it: with no GPU, a whole-window repaint is most of what
// a frame costs.

/** Frames kept; an opacity that needs more fades the whole canvas. */
const MAX_FRAMES = 120;
/** Beyond half the line width: anti-aliasing and a square cap's corners. */
const EDGE = 2;

export type Rect = [x: number, y: number, width: number, height: number];

/**
 * How many fades bring any pixel to a value the fade leaves alone: 255
 * scaled by (1 − opacity) each time until below one half, and two more for
 * the canvas's rounding. Infinity when the fade never clears (an opacity of
 * zero or less).
 */
export function framesToClear(opacity: number): number {
  if (!(opacity > 0)) return Infinity;
  if (opacity >= 1) return 2;
  return Math.ceil(Math.log(0.5 / 255) / Math.log(1 - opacity)) + 2;
}

export class InkedArea {
  // Bounds per frame, a ring of the latest MAX_FRAMES; an empty frame is
  // left = Infinity.
  private readonly bounds = new Float64Array(MAX_FRAMES * 4);
  private newest = 0;
  private left = Infinity;
  private top = Infinity;
  private right = -Infinity;
  private bottom = -Infinity;

  constructor() {
    this.reset();
  }

  /** A line from (x0, y0) to (x1, y1) drawn this frame with the given width. */
  addLine(x0: number, y0: number, x1: number, y1: number, lineWidth: number): void {
    const pad = lineWidth / 2 + EDGE;
    this.left = Math.min(this.left, x0 - pad, x1 - pad);
    this.top = Math.min(this.top, y0 - pad, y1 - pad);
    this.right = Math.max(this.right, x0 + pad, x1 + pad);
    this.bottom = Math.max(this.bottom, y0 + pad, y1 + pad);
  }

  /**
   * The whole-pixel rectangle this frame's fade must cover for a canvas of
   * the given size: what the last frames drew, or the whole canvas when the
   * opacity fades too slowly to track; null when nothing needs fading.
   */
  fadeRect(opacity: number, width: number, height: number): Rect | null {
    const frames = framesToClear(opacity);
    if (frames > MAX_FRAMES) return [0, 0, width, height];
    let left = Infinity;
    let top = Infinity;
    let right = -Infinity;
    let bottom = -Infinity;
    for (let age = 0; age < frames; age++) {
      const at = ((this.newest - age + MAX_FRAMES) % MAX_FRAMES) * 4;
      const frameLeft = this.bounds[at]!;
      if (frameLeft === Infinity) continue;
      left = Math.min(left, frameLeft);
      top = Math.min(top, this.bounds[at + 1]!);
      right = Math.max(right, this.bounds[at + 2]!);
      bottom = Math.max(bottom, this.bounds[at + 3]!);
    }
    const x = Math.max(0, Math.floor(left));
    const y = Math.max(0, Math.floor(top));
    const x1 = Math.min(width, Math.ceil(right));
    const y1 = Math.min(height, Math.ceil(bottom));
    return x1 > x && y1 > y ? [x, y, x1 - x, y1 - y] : null;
  }

  /** Files what this frame drew as the newest frame. */
  endFrame(): void {
    this.newest = (this.newest + 1) % MAX_FRAMES;
    this.bounds.set([this.left, this.top, this.right, this.bottom], this.newest * 4);
    this.left = this.top = Infinity;
    this.right = this.bottom = -Infinity;
  }

  /** The canvas was emptied: nothing is left to fade. */
  reset(): void {
    for (let frame = 0; frame < MAX_FRAMES; frame++) this.bounds.set([Infinity, Infinity, -Infinity, -Infinity], frame * 4);
    this.left = this.top = Infinity;
    this.right = this.bottom = -Infinity;
  }
}
