/** One card face as drawn, with <use>, groups and transforms. */
export function cardDrawing(rank: string, suit: string): string;
/** One card face as shipped: the same picture, flat. */
export function cardFace(rank: string, suit: string): string;
