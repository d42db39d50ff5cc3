/** Straight 8-bit RGBA of SVG text drawn `zoom` times its own size, rows from the top. */
export function rasterise(svg: string, zoom?: number): { width: number; height: number; rgba: Uint8Array };
