// A card's face image. Its alternative text is the card's id, kept invisible
// while the image draws; if the image cannot load, the id shows in its place.
import { useState } from "preact/hooks";
import type { Card } from "../engine";

export function FaceImage({ card, className = "" }: { card: Card; className?: string }) {
  const [failed, setFailed] = useState(false);
  return (
    <img
      src={card.image}
      alt={card.id}
      draggable={false}
      loading="lazy"
      decoding="async"
      onError={() => setFailed(true)}
      className={`pointer-events-none select-none ${failed ? "" : "text-transparent"} ${className}`}
    />
  );
}
