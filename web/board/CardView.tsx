// One face-up card that can be picked up. Pressing it hands the card, and in
// a column every card above it, to the drag controller.
import type { TargetedPointerEvent } from "preact";
import { memo } from "preact/compat";
import type { Card, PileRef } from "../engine";
import { dragController } from "./DragController";
import { FaceImage } from "./FaceImage";
import { marksCard } from "./hintMarks";
import { useGameStore } from "./useGameStore";

export interface CardViewProps {
  card: Card;
  /** The column's cards, given only in the tableau. */
  stack?: readonly Card[];
  /** The card's position in `stack`. */
  index?: number;
  /** The pile the card would be dragged from. */
  source: PileRef;
}

export const CardView = memo(function CardView({ card, stack, index = 0, source }: CardViewProps) {
  const hinted = useGameStore((state) => marksCard(state.hint, card.id));

  const onPointerDown = (event: TargetedPointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    // Whether the run may move is the store's decision, not the view's.
    const cards = stack !== undefined && stack.length > 0 ? stack.slice(index) : [card];
    dragController.startDrag(event, { cards, source });
  };

  return (
    <div
      data-hint-source={hinted ? "" : undefined}
      onPointerDown={onPointerDown}
      className="relative h-(--card-height) w-(--card-width) overflow-hidden data-hint-source:z-20 data-hint-source:border-4 data-hint-source:border-red-500"
    >
      <FaceImage card={card} className="absolute inset-0 size-full object-contain" />
    </div>
  );
});
