// The dialog's frosted backdrop, drawn by the page where the engine draws no
// backdrop filter. The Linux shell's engine paints on the CPU and applies
// backdrop filters only to layers it composites, so it paints none; the
// shell says so on the root (`--engine-backdrop-filter: none`). There the
// dialog box holds a canvas of its own size that shows what lies beneath
// it, blurred and tinted as the box's style asks: the backdrop blur of
// 40 px over the first layer below that paints an image (once the game is
// won, the felt) and the fireworks above it, redrawn after each of their
// frames.
//
// A blur that wide keeps no detail finer than a few pixels, so the work is
// done at an eighth of the size: the area under the box is shrunk by
// halving three times (each halving averages 2 x 2 pixels exactly, so fine
// patterns turn grey instead of beating), blurred with three box passes
// that approximate the Gaussian, and the canvas is stretched back over the
// box with the engine's smoothing. About 30 x 25 pixels a frame.

/** The length that the blur and the shrinking are measured in, in CSS px. */
export const blurRadiusPx = 40;
/** The tint over the blurred backdrop: black at this opacity. */
export const tintOpacity = 0.45;
/** How much smaller the work is done than shown: three halvings. */
export const shrink = 8;

/** Whether the engine leaves backdrop filters undrawn, as the shell declares on the root. */
export function engineDrawsNoBackdrop(root: Element = document.documentElement): boolean {
  return getComputedStyle(root).getPropertyValue("--engine-backdrop-filter").trim() === "none";
}

/**
 * Widths of three box filters whose succession approximates a Gaussian of
 * standard deviation `sigma`: the two odd widths around the ideal one, the
 * narrower used as often as brings the variance closest.
 */
export function boxWidths(sigma: number): [number, number, number] {
  const ideal = Math.sqrt(4 * sigma * sigma + 1);
  let lower = Math.floor(ideal);
  if (lower % 2 === 0) lower--;
  const upper = lower + 2;
  const narrow = Math.round((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4 * lower - 4));
  return [0, 1, 2].map((pass) => (pass < narrow ? lower : upper)) as [number, number, number];
}

/** Index `i` folded back into 0..n-1 as a mirror would (edge pixel included once). */
function mirror(i: number, n: number): number {
  if (n === 1) return 0;
  const period = 2 * n;
  let k = ((i % period) + period) % period;
  if (k >= n) k = period - 1 - k;
  return k;
}

/** One box filter of odd `width` along rows (step 4) or columns (step 4 × width). */
function boxPass(from: Uint8ClampedArray, to: Uint8ClampedArray, width: number, height: number, box: number, alongRows: boolean): void {
  const radius = (box - 1) / 2;
  const lines = alongRows ? height : width;
  const length = alongRows ? width : height;
  const stride = alongRows ? 4 : 4 * width;
  for (let line = 0; line < lines; line++) {
    const base = alongRows ? line * width * 4 : line * 4;
    for (let channel = 0; channel < 4; channel++) {
      let sum = 0;
      for (let k = -radius; k <= radius; k++) sum += from[base + mirror(k, length) * stride + channel]!;
      for (let i = 0; i < length; i++) {
        to[base + i * stride + channel] = sum / box;
        sum += from[base + mirror(i + radius + 1, length) * stride + channel]! - from[base + mirror(i - radius, length) * stride + channel]!;
      }
    }
  }
}

/**
 * Blurs RGBA pixels in place (Gaussian of `sigma` px, edges mirrored as the
 * engines do for backdrop filters), then lays black at `tint` over them.
 */
export function blurAndTint(pixels: Uint8ClampedArray, width: number, height: number, sigma: number, tint: number): void {
  const spare = new Uint8ClampedArray(pixels.length);
  for (const box of boxWidths(sigma)) {
    boxPass(pixels, spare, width, height, box, true);
    boxPass(spare, pixels, width, height, box, false);
  }
  const keep = 1 - tint;
  for (let i = 0; i < pixels.length; i += 4) {
    pixels[i] = pixels[i]! * keep;
    pixels[i + 1] = pixels[i + 1]! * keep;
    pixels[i + 2] = pixels[i + 2]! * keep;
    pixels[i + 3] = 255 - (255 - pixels[i + 3]!) * keep;
  }
}

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * Where a background image is drawn, in the viewport, for an element whose
 * padding box is `area`: sized to cover it (`cover`) or at its own size
 * (anything else), from the box's top left corner, as the board's felt is.
 */
export function backgroundPlacement(area: Box, image: { width: number; height: number }, size: string): Box {
  if (size !== "cover") return { left: area.left, top: area.top, width: image.width, height: image.height };
  const scale = Math.max(area.width / image.width, area.height / image.height);
  return { left: area.left, top: area.top, width: image.width * scale, height: image.height * scale };
}

/** The URL of a computed `background-image` that is one plain image, or null. */
export function backgroundUrl(value: string): string | null {
  const match = /^url\((["']?)([^"'()]*)\1\)$/.exec(value.trim());
  return match ? match[2]! : null;
}

/**
 * The first element under the point, outside `overlay`, whose background is
 * an image, with that image's URL. The overlay's own layers are skipped;
 * the board's elements that hold it (the felt is on one of them) are not.
 */
function imageLayerBelow(overlay: Element, x: number, y: number): { element: Element; url: string } | null {
  for (const element of document.elementsFromPoint(x, y)) {
    if (overlay.contains(element)) continue;
    const url = backgroundUrl(getComputedStyle(element).backgroundImage);
    if (url !== null) return { element, url };
  }
  return null;
}

function paddingBox(element: Element): Box {
  const rect = element.getBoundingClientRect();
  const style = getComputedStyle(element);
  const left = parseFloat(style.borderLeftWidth) || 0;
  const top = parseFloat(style.borderTopWidth) || 0;
  const right = parseFloat(style.borderRightWidth) || 0;
  const bottom = parseFloat(style.borderBottomWidth) || 0;
  return { left: rect.left + left, top: rect.top + top, width: rect.width - left - right, height: rect.height - top - bottom };
}

function loaded(url: string): Promise<HTMLImageElement | null> {
  const image = new Image();
  image.src = url;
  return image.decode().then(
    () => image,
    () => null,
  );
}

/**
 * Keeps `canvas` (inside the dialog box, covering its padding box) showing
 * the blurred, tinted backdrop, redrawn every frame with what `fireworks()`
 * shows. `overlay` is the dialog's layer, which is not part of its own
 * backdrop. Returns the function that stops it.
 */
export function drawBackdrop(canvas: HTMLCanvasElement, fireworks: () => HTMLCanvasElement | null, overlay: Element): () => void {
  let stopped = false;
  let frame = 0;
  let area: Box | null = null;
  let felt: { canvas: HTMLCanvasElement; area: Box } | null = null;
  let feltPending = false;
  // The area under the box at full size, and its three halvings.
  const steps = [0, 1, 2, 3].map(() => document.createElement("canvas"));
  const output = canvas.getContext("2d");

  const sameArea = (a: Box | null, b: Box) => a !== null && a.left === b.left && a.top === b.top && a.width === b.width && a.height === b.height;

  // The felt under the box does not move while the box stays put: drawn once
  // per place, into a canvas of the box's size.
  const prepareFelt = (under: Box) => {
    feltPending = true;
    const layer = imageLayerBelow(overlay, under.left + under.width / 2, under.top + under.height / 2);
    const image = layer ? loaded(layer.url) : Promise.resolve(null);
    void image.then((picture) => {
      feltPending = false;
      if (stopped || !sameArea(area, under)) return;
      const piece = document.createElement("canvas");
      piece.width = Math.ceil(under.width);
      piece.height = Math.ceil(under.height);
      const context = piece.getContext("2d");
      if (context === null) return;
      // What shows where no image covers: the screen's black.
      context.fillStyle = "#000";
      context.fillRect(0, 0, piece.width, piece.height);
      if (layer && picture) {
        const place = backgroundPlacement(paddingBox(layer.element), picture, getComputedStyle(layer.element).backgroundSize);
        context.drawImage(picture, place.left - under.left, place.top - under.top, place.width, place.height);
      }
      felt = { canvas: piece, area: under };
    });
  };

  const draw = () => {
    frame = requestAnimationFrame(draw);
    const rect = canvas.getBoundingClientRect();
    const under = { left: rect.left, top: rect.top, width: rect.width, height: rect.height };
    if (under.width < 1 || under.height < 1) return;
    if (!sameArea(area, under)) {
      area = under;
      felt = null;
    }
    if (felt === null) {
      if (!feltPending) prepareFelt(under);
      return;
    }
    const [full, ...halves] = steps;
    const width = Math.ceil(under.width);
    const height = Math.ceil(under.height);
    if (full!.width !== width || full!.height !== height) {
      full!.width = width;
      full!.height = height;
      let w = width;
      let h = height;
      for (const half of halves) {
        w = Math.max(1, Math.ceil(w / 2));
        h = Math.max(1, Math.ceil(h / 2));
        half.width = w;
        half.height = h;
      }
      canvas.width = w;
      canvas.height = h;
    }
    const context = full!.getContext("2d");
    if (context === null || output === null) return;
    context.drawImage(felt.canvas, 0, 0);
    const source = fireworks();
    // A display that is not shown is not part of the backdrop either.
    if (source && source.width > 0 && source.clientWidth > 0 && getComputedStyle(source).visibility === "visible") {
      const sourceRect = source.getBoundingClientRect();
      const scale = source.width / sourceRect.width;
      context.drawImage(source, (under.left - sourceRect.left) * scale, (under.top - sourceRect.top) * scale, under.width * scale, under.height * scale, 0, 0, under.width, under.height);
    }
    let from = full!;
    for (const half of halves) {
      const halfContext = half.getContext("2d");
      if (halfContext === null) return;
      halfContext.clearRect(0, 0, half.width, half.height);
      halfContext.drawImage(from, 0, 0, from.width, from.height, 0, 0, half.width, half.height);
      from = half;
    }
    const pixels = from.getContext("2d")!.getImageData(0, 0, from.width, from.height);
    blurAndTint(pixels.data, from.width, from.height, blurRadiusPx / shrink, tintOpacity);
    output.putImageData(pixels, 0, 0);
  };

  frame = requestAnimationFrame(draw);
  return () => {
    stopped = true;
    cancelAnimationFrame(frame);
  };
}
