// One foundation slot: its top card, or the glyph of the one suit it takes.
// Cards on a foundation cannot be picked up; the slot only receives drops.
import { memo } from "preact/compat";
import { isRedSuit, suitOrder } from "../engine";
import { dropZoneAttributes } from "./dropZone";
import { FaceImage } from "./FaceImage";
import { marksFoundation } from "./hintMarks";
import { useGameStore } from "./useGameStore";

export const FoundationSlot = memo(function FoundationSlot({ index }: { index: number }) {
  const top = useGameStore((state) => state.foundations[index]?.at(-1));
  const hinted = useGameStore((state) => marksFoundation(state.hint, index));
  const suit = suitOrder[index];
  const red = suit !== undefined && isRedSuit(suit);

  return (
    <div
      {...dropZoneAttributes({ type: "foundation", foundation: index })}
      data-hint-target={hinted ? "" : undefined}
      className="relative flex h-(--card-height) w-(--card-width) touch-none items-center justify-center overflow-hidden rounded-xs border-4 border-double border-green-600 data-hint-target:outline-4 data-hint-target:outline-red-500"
    >
      {top !== undefined ? (
        <div className="pointer-events-none absolute inset-0">
          <div className="absolute inset-0">
            <FaceImage key={top.id} card={top} className="absolute inset-0 size-full rounded-xs object-cover" />
          </div>
        </div>
      ) : (
        <span
          className={`font-sans text-5xl leading-none font-bold sm:text-6xl md:text-7xl ${red ? "text-red-500" : "text-blue-400"}`}
        >
          {suit}
        </span>
      )}
    </div>
  );
});
