// Turns the SVG drawings of the rasters (the card back, the large icons) into
// pixels. resvg draws the same pixels on every run, and loads no system fonts,
// so nothing of the machine finds its way into the committed images.
import { Resvg } from "@resvg/resvg-js";

/**
 * Renders SVG text at `zoom` times its own size into straight (not
 * premultiplied) 8-bit RGBA, rows from the top, as the PNG encoder and the
 * window icon want it.
 */
export function rasterise(svg, zoom = 1) {
  const image = new Resvg(svg, { fitTo: { mode: "zoom", value: zoom }, font: { loadSystemFonts: false } }).render();
  const rgba = new Uint8Array(image.pixels);
  for (let i = 0; i < rgba.length; i += 4) {
    const a = rgba[i + 3];
    if (a === 0 || a === 255) continue;
    for (let k = i; k < i + 3; k++) rgba[k] = Math.min(255, Math.round((rgba[k] * 255) / a));
  }
  return { width: image.width, height: image.height, rgba };
}
