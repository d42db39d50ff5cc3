// The stock pile, the waste slot and the recycle control, side by side. Each
// part selects only what it draws, so turning a card does not redraw the
// stock's back and a drag from the waste does not redraw the stock.
import type { TargetedPointerEvent } from "preact";
import { memo } from "preact/compat";
import { useMemo } from "preact/hooks";
import { wasteCard, type GameState, type PileRef } from "../engine";
import { CardBackImage } from "./CardBack";
import { CardView } from "./CardView";
import { dropZoneAttributes } from "./dropZone";
import { marksWaste } from "./hintMarks";
import { useGameStore } from "./useGameStore";

// The waste as a drag's source and as a drop zone (which no move accepts).
const wastePile: PileRef = { type: "waste" };
const wasteZone = dropZoneAttributes(wastePile);

function isWasteDragged(state: GameState): boolean {
  const card = wasteCard(state);
  return card !== undefined && state.draggingIds.includes(card.id);
}

const StockPile = memo(function StockPile() {
  const hasCards = useGameStore((state) => state.stock.length > 0);
  const nextStockCard = useGameStore((state) => state.nextStockCard);
  return (
    <div
      onClick={nextStockCard}
      className="relative flex h-(--card-height) w-(--card-width) cursor-pointer touch-none items-center justify-center overflow-hidden rounded-xs border-2 border-dashed border-green-600 bg-green-500 [contain:layout_paint_size]"
    >
      {hasCards && <CardBackImage />}
    </div>
  );
});

const WasteSlot = memo(function WasteSlot() {
  const card = useGameStore(wasteCard);
  const dragged = useGameStore(isWasteDragged);
  const hinted = useGameStore((state) => marksWaste(state.hint, wasteCard(state)));
  // Stock records carry no faceUp; what the waste shows, and what a drag from
  // it carries to its new pile, is a face-up copy.
  const faceUp = useMemo(() => (card === undefined ? undefined : { ...card, faceUp: true }), [card]);

  return (
    <div
      {...wasteZone}
      data-hint-source={hinted ? "" : undefined}
      className="relative h-(--card-height) w-(--card-width) cursor-pointer rounded-xs data-hint-source:z-10 data-hint-source:shadow-[0_0_0_4px_var(--color-green-400),0_0_18px_#22c55eb3]"
    >
      {faceUp !== undefined && !dragged ? (
        <CardView key={faceUp.id} card={faceUp} source={wastePile} />
      ) : (
        <div className="size-full rounded-xs border-2 border-dashed border-white/40" />
      )}
    </div>
  );
});

const RecycleSlot = memo(function RecycleSlot() {
  const shown = useGameStore((state) => state.stockIndex === 0);
  const resetStockCycle = useGameStore((state) => state.resetStockCycle);
  // On release rather than click: a card dragged onto the button and let go
  // there recycles the stock, wherever the press began.
  const onPointerUp = (event: TargetedPointerEvent<HTMLButtonElement>) => {
    event.preventDefault();
    resetStockCycle();
  };
  return (
    <div className="flex h-(--card-height) w-(--card-width) items-center justify-center">
      {shown && (
        <button
          type="button"
          onPointerUp={onPointerUp}
          className="relative z-100 flex cursor-pointer touch-none rounded-xs border border-green-400/70 bg-green-500/10 p-2 font-mono text-2xl leading-none shadow-[0_4px_5px_rgba(0,0,0,0.45)] transition-colors duration-100 select-none hover:bg-blue-500/30 hover:text-white active:translate-y-0.5 active:scale-95 active:bg-green-400/50 active:shadow-none sm:p-3 sm:text-3xl"
        >
          ↺
        </button>
      )}
    </div>
  );
});

export const StockWaste = memo(function StockWaste() {
  return (
    <div className="flex w-fit items-center gap-0 sm:gap-3 md:gap-4">
      <StockPile />
      <WasteSlot />
      <RecycleSlot />
    </div>
  );
});
