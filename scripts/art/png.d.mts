/** Encodes 8-bit RGBA pixels (width * height * 4 bytes, rows from the top). */
export function encodeRgbaPng(width: number, height: number, rgba: Uint8Array): Buffer;
/** Encodes an indexed image: one palette index per pixel, the palette as [r, g, b]. */
export function encodeIndexedPng(width: number, height: number, indices: Uint8Array, palette: [number, number, number][]): Buffer;
/** Packs square PNG images into an icon file. */
export function encodeIco(images: { size: number; png: Buffer }[]): Buffer;
