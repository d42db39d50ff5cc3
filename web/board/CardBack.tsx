// The back of a face-down card. The image is a background in the one class
// below, so the style sheet holds its URL and the reveal (reveal.ts) finds it
// there to decode before the board is shown.
export function CardBackImage() {
  return <div className="size-full rounded-xs bg-[url(/cards/FDC.png)] bg-cover bg-center" />;
}

/** A face-down card in the tableau. */
export function CardBack({ className = "", onClick }: { className?: string; onClick?: (() => void) | undefined }) {
  return (
    <div
      onClick={onClick}
      className={`h-(--card-height) w-(--card-width) overflow-hidden rounded-xs border ${className}`}
    >
      <CardBackImage />
    </div>
  );
}
