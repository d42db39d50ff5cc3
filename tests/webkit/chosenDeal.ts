// The deal the WebKit suite plays step by step and pictures: 8♥ fits on 9♠
// (the move a hint points out); under 8♥ lies 10♦, which then takes the run
// 9♠ 8♥; the waste turns up 7♦, then Q♥.
import { drawsWith, tableauPosition, wastePosition } from "../e2e/boardDeals";

export const chosenDeal = drawsWith({
  [tableauPosition(0)]: "9♠",
  [tableauPosition(1)]: "8♥",
  [tableauPosition(1, 1)]: "10♦",
  [tableauPosition(2)]: "4♣",
  [tableauPosition(3)]: "4♠",
  [tableauPosition(4)]: "J♣",
  [tableauPosition(5)]: "J♠",
  [tableauPosition(6)]: "3♦",
  [wastePosition(0)]: "7♦",
  [wastePosition(1)]: "Q♥",
});
