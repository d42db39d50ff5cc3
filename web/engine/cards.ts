// Cards, the deck tables, the board value and the deal, in one import.
export {
  type Card,
  type Rank,
  type Suit,
  createDeck,
  isRed,
  isRedSuit,
  makeCard,
  rankOrder,
  rankValue,
  redSuits,
  suitLetter,
  suitOrder,
} from "./deck";
export { type RandomSource, dealGame, foundationSlots, shuffleDeck, tableauColumns } from "./deal";
export { type GameSnapshot, takeSnapshot, wasteCard } from "./snapshot";
