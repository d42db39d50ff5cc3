// One tableau column: face-down backs under face-up cards, each covering all
// but the top strip of the one before it. The column's box is a drop zone and
// stretches to the height of the tableau row, so a drop anywhere below a
// short column still finds it.
import { memo, useMemo } from "react";
import type { Card, GameState, PileRef } from "../engine";
import { CardBack } from "./CardBack";
import { CardView } from "./CardView";
import { marksColumn } from "./hintMarks";
import { useGameStore } from "./useGameStore";

const noCards: readonly Card[] = [];

/** How many of the column's cards are being dragged right now. */
function draggedCount(state: GameState, index: number): number {
  const { draggingIds } = state;
  if (draggingIds.length === 0) return 0;
  return (state.tableau[index] ?? noCards).filter((card) => draggingIds.includes(card.id)).length;
}

export const TableauColumn = memo(function TableauColumn({ index }: { index: number }) {
  const cards = useGameStore((state) => state.tableau[index]) ?? noCards;
  // A count, not the id list: the other columns stay untouched when a drag
  // starts or ends.
  const dragged = useGameStore((state) => draggedCount(state, index));
  const flipTopTableauCard = useGameStore((state) => state.flipTopTableauCard);
  const hinted = useGameStore((state) => marksColumn(state.hint, index));
  const source = useMemo<PileRef>(() => ({ type: "tableau", column: index }), [index]);

  // A drag always takes a card and everything above it, so the dragged cards
  // are the top of the column and the visible ones keep their positions.
  const visible = dragged === 0 ? cards : cards.slice(0, cards.length - dragged);
  const last = visible.length - 1;

  return (
    <div
      data-dropzone="tableau"
      data-column={index}
      data-hint-target={hinted ? "" : undefined}
      className="relative min-h-[calc(var(--card-height)*1.2)] w-(--card-width) shrink-0 cursor-grab contain-paint data-hint-target:outline-4 data-hint-target:outline-red-500"
    >
      <div className="flex flex-col">
        {visible.map((card, position) => {
          const overlap = position > 0 ? "mt-(--card-overlap)" : "";
          if (card.faceUp !== true) {
            const flip = position === last ? () => flipTopTableauCard(index) : undefined;
            return <CardBack key={card.id} className={overlap} onClick={flip} />;
          }
          return (
            // The z-index makes each face-up entry a stacking context, so later
            // cards cover earlier ones and nothing inside a card rises above them.
            <div key={card.id} className={overlap} style={{ zIndex: position }}>
              <CardView card={card} stack={cards} index={position} source={source} />
            </div>
          );
        })}
      </div>
    </div>
  );
});
