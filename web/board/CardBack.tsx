// The back of a face-down card, drawn in the tableau.
import { backgroundOf, cardBackImage } from "./boardImages";

export function CardBack({ className = "", onClick }: { className?: string; onClick?: (() => void) | undefined }) {
  return (
    <div
      onClick={onClick}
      className={`h-(--card-height) w-(--card-width) overflow-hidden rounded-xs border ${className}`}
    >
      <div className="size-full rounded-xs bg-cover bg-center" style={backgroundOf(cardBackImage)} />
    </div>
  );
}
