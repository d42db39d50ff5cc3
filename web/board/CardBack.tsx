// The back of a face-down card, drawn in the tableau.
export function CardBack({ className = "", onClick }: { className?: string; onClick?: (() => void) | undefined }) {
  return (
    <div
      onClick={onClick}
      className={`h-(--card-height) w-(--card-width) overflow-hidden rounded-xs border ${className}`}
    >
      <div className="size-full rounded-xs bg-[url(/cards/FDC.png)] bg-cover bg-center" />
    </div>
  );
}
