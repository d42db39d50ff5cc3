// A deal that is won by playing every card straight to the foundations, and
// the play that wins it through real drags and clicks.
import { drawsWith, ranks, slotOf, suits, tableauPosition, wastePosition } from "../e2e/boardDeals";
import { foundation, type Game } from "./game";

// Cards in the order the foundations take them: every ace, then every two…
const byRank = (from: number, to: number) => ranks.slice(from, to).flatMap((rank) => suits.map((suit) => rank + suit));

// The stock holds A to 6 in playing order; the columns hold 7 to K, dealt so
// that each column is in playing order from its top card down.
const stockOrder = byRank(0, 6);
const tableauOrder = byRank(6, 13);

/** Random draws that deal the winnable game, and the column each tableau card lies in. */
export function winnableDeal(): { draws: number[]; home: Map<string, number> } {
  const pins: Record<number, string> = {};
  stockOrder.forEach((id, turned) => (pins[wastePosition(turned)] = id));
  const home = new Map<string, number>();
  let next = 0;
  for (let depth = 0; depth < 7; depth++) {
    for (let c = depth; c < 7; c++) {
      const id = tableauOrder[next++] as string;
      pins[tableauPosition(c, depth)] = id;
      home.set(id, c);
    }
  }
  return { draws: drawsWith(pins), home };
}

/** Plays the game opened on `winnableDeal()` to the end; throws on the first step that goes wrong. */
export async function playToWin(game: Game, home: Map<string, number>): Promise<void> {
  for (const [i, id] of stockOrder.entries()) {
    const waste = (await game.board()).waste;
    if (waste !== id) throw new Error(`expected ${id} on the waste, found ${waste}`);
    await game.dragCard(id, foundation(slotOf(id)));
    if (i < stockOrder.length - 1) {
      await game.clickStock();
      await game.waitFor(`${stockOrder[i + 1]} on the waste`, (board) => board.waste === stockOrder[i + 1]);
    }
  }
  for (const id of tableauOrder) {
    const c = home.get(id) as number;
    await game.dragCard(id, foundation(slotOf(id)));
    const left = (await game.board()).columns[c] as string[];
    if (left.includes(id)) throw new Error(`${id} did not leave column ${c}`);
    if (left.length > 0) {
      await game.clickColumnTop(c);
      await game.waitFor(`column ${c} turned`, (board) => board.columns[c]?.at(-1) !== "▒");
    }
  }
}
