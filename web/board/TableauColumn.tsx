// One tableau column: face-down backs under face-up cards, each covering all
// but the top strip of the one before it. The column's box is a drop zone and
// stretches to the height of the tableau row, so a drop anywhere below a
// short column still finds it.
import { memo } from "preact/compat";
import { useMemo } from "preact/hooks";
import type { Card, GameState, PileRef } from "../engine";
import { CardBack } from "./CardBack";
import { CardView } from "./CardView";
import { dropZoneAttributes } from "./dropZone";
import { marksColumn } from "./hintMarks";
import { useGameStore } from "./useGameStore";

const noCards: readonly Card[] = [];

/**
 * The ids of this column's cards that are being dragged, as one text: a value
 * that stays identical while this column's share of the drag is unchanged, so
 * the other columns are not redrawn when a drag starts or ends.
 */
function draggedHere(state: GameState, index: number): string {
  const { draggingIds } = state;
  if (draggingIds.length === 0) return "";
  return (state.tableau[index] ?? noCards)
    .filter((card) => draggingIds.includes(card.id))
    .map((card) => card.id)
    .join(" ");
}

export const TableauColumn = memo(function TableauColumn({ index }: { index: number }) {
  const cards = useGameStore((state) => state.tableau[index]) ?? noCards;
  const dragged = useGameStore((state) => draggedHere(state, index));
  const flipTopTableauCard = useGameStore((state) => state.flipTopTableauCard);
  const hinted = useGameStore((state) => marksColumn(state.hint, index));
  const source = useMemo<PileRef>(() => ({ type: "tableau", column: index }), [index]);

  const visible = useMemo(() => {
    const hidden = new Set(dragged === "" ? [] : dragged.split(" "));
    // Each card keeps its place in the full column, which is what a drag from it takes.
    return cards.map((card, at) => ({ card, at })).filter(({ card }) => !hidden.has(card.id));
  }, [cards, dragged]);
  const last = visible.length - 1;

  return (
    <div
      {...dropZoneAttributes(source)}
      data-hint-target={hinted ? "" : undefined}
      className="relative min-h-[calc(var(--card-height)*1.2)] w-(--card-width) shrink-0 cursor-grab contain-paint data-hint-target:outline-4 data-hint-target:outline-red-500"
    >
      <div className="flex flex-col">
        {visible.map(({ card, at }, position) => {
          const overlap = position > 0 ? "mt-(--card-overlap)" : "";
          if (card.faceUp !== true) {
            const flip = position === last ? () => flipTopTableauCard(index) : undefined;
            return <CardBack key={card.id} className={overlap} onClick={flip} />;
          }
          return (
            // The z-index makes each face-up entry a stacking context, so later
            // cards cover earlier ones and nothing inside a card rises above them.
            <div key={card.id} className={overlap} style={{ zIndex: position }}>
              <CardView card={card} stack={cards} index={at} source={source} />
            </div>
          );
        })}
      </div>
    </div>
  );
});
