// Deals for the board's browser tests. The page shuffles with Math.random, so
// a test that feeds it chosen values gets the deal it wants: for every step of
// the Fisher–Yates shuffle (from the end of the deck), the draw that picks the
// card wanted at that position.

export const suits = ["♠", "♥", "♦", "♣"] as const;
export const ranks = ["A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"] as const;

/** The 52 ids in deck order: A♠ … K♠, A♥ … K♥, A♦ … K♦, A♣ … K♣. */
export const deckOrder: string[] = suits.flatMap((suit) => ranks.map((rank) => rank + suit));

/** Foundation slot of a card: the slot of its suit. */
export function slotOf(id: string): number {
  return suits.indexOf(id.slice(-1) as (typeof suits)[number]);
}

/** Position in the shuffled deck of column c's card at depth d (0 = its top). */
export function tableauPosition(column: number, depth = 0): number {
  return (column * (column + 1)) / 2 + column - depth;
}

/** Position in the shuffled deck of the card the waste shows after `clicks` stock clicks. */
export function wastePosition(clicks = 0): number {
  return 51 - clicks;
}

/**
 * The shuffled deck with the given cards pinned to positions and every other
 * position filled with the remaining cards in deck order.
 */
export function arrange(pins: Record<number, string>): string[] {
  const pinned = new Set(Object.values(pins));
  if (pinned.size !== Object.keys(pins).length) throw new Error("a card is pinned twice");
  const rest = deckOrder.filter((id) => !pinned.has(id));
  return Array.from({ length: 52 }, (_, position) => pins[position] ?? (rest.shift() as string));
}

/** The Math.random values that make the shuffle return `order`. */
export function drawsFor(order: readonly string[]): number[] {
  if (new Set(order).size !== 52 || order.some((id) => !deckOrder.includes(id))) throw new Error("not a deck");
  const deck = deckOrder.slice();
  const draws: number[] = [];
  for (let j = 51; j >= 1; j--) {
    const k = deck.indexOf(order[j] as string);
    draws.push((k + 0.5) / (j + 1));
    [deck[j], deck[k]] = [deck[k] as string, deck[j] as string];
  }
  return draws;
}

/** Draws for a deal described by pinned positions. */
export function drawsWith(pins: Record<number, string>): number[] {
  return drawsFor(arrange(pins));
}
