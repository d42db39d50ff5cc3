// The game screen: the felt board with its toolbar and the grid of piles. It
// deals on its first mount, keeps the 52 faces preloaded while it is shown,
// and shows the victory overlay while every foundation is full.
import { useCallback, useEffect, useLayoutEffect } from "preact/hooks";
import { VictoryOverlay } from "../celebration/VictoryOverlay";
import { createDeck, dealGame, foundationSlots, isWon, tableauColumns } from "../engine";
import { FoundationSlot } from "./FoundationSlot";
import { StockWaste } from "./StockWaste";
import { TableauColumn } from "./TableauColumn";
import { afterReveal } from "./reveal";
import { Toolbar } from "./Toolbar";
import { useGameStore } from "./useGameStore";

// Only the face paths are needed, so one deck serves the document's life.
const preloadDeck = createDeck();

// The grid has a track per tableau column, the foundations over the last ones.
// Its classes (grid-cols-7 below, the top row's spans here and in the toolbar)
// stay written out, since Tailwind only makes the classes it finds in the
// source; they must follow these counts.
const slots = Array.from({ length: foundationSlots }, (_, slot) => slot);
const columns = Array.from({ length: tableauColumns }, (_, column) => column);

export function GameScreen() {
  const won = useGameStore((state) => isWon(state.foundations));
  const initializeGame = useGameStore((state) => state.initializeGame);
  const undo = useGameStore((state) => state.undo);
  const showHint = useGameStore((state) => state.showHint);

  // Made once per mount: the toolbar and the victory overlay are memoised on it.
  const newGame = useCallback(() => initializeGame(dealGame()), [initializeGame]);

  // The faces of the first deal load with the board, which is shown only
  // once they can be drawn (reveal.ts); the other faces follow as soon as
  // it is on screen, long before a card can be turned, so that parsing 52
  // images does not hold the first board back.
  useEffect(() => {
    const images: HTMLImageElement[] = [];
    const cancel = afterReveal(() => {
      for (const card of preloadDeck) {
        const image = new Image();
        image.src = card.image;
        images.push(image);
      }
    });
    return () => {
      cancel();
      // Abandons any load still pending.
      for (const image of images) image.src = "";
    };
  }, []);

  // Dealt as the empty board commits, before the page can paint, so the
  // first frame the board gets already holds the cards; an ordinary effect
  // would wait for a frame first, and the faces would start loading a frame
  // later.
  useLayoutEffect(() => {
    newGame();
  }, [newGame]);

  return (
    <div className="flex-1 bg-black">
      <div className="mx-auto flex min-h-150 w-fit touch-none flex-col border-5 border-green-900 bg-[url(/paper.png)] bg-cover p-1 select-none sm:min-h-200 sm:p-2 md:p-4">
        <div className="w-full px-2 sm:px-4 md:px-6">
          <div className="mx-auto grid w-fit grid-cols-7 gap-x-1 gap-y-4 sm:gap-x-3 sm:gap-y-5 md:gap-x-4 md:gap-y-6">
            <Toolbar onUndo={undo} onHint={showHint} onNewGame={newGame} />
            <div className="col-span-3">
              <StockWaste />
            </div>
            {slots.map((slot) => (
              <FoundationSlot key={slot} index={slot} />
            ))}
            {columns.map((column) => (
              <TableauColumn key={column} index={column} />
            ))}
          </div>
        </div>
        {/* Its layers are fixed to the viewport; its place here only puts it in
            the game container's stacking context, under the recycle button. */}
        {won && <VictoryOverlay onRestart={newGame} />}
      </div>
    </div>
  );
}
