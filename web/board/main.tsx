// Client entry of the home document. The delivered markup holds only the empty
// game container; the game screen is rendered into it here, once the page's
// script runs, and the page is revealed when the dealt board can be drawn.
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { cardBackImage, feltImage } from "./boardImages";
import { GameScreen } from "./GameScreen";
import { pendingAttribute, revealWhenDrawn } from "./reveal";

const container = document.getElementById("game");
if (container !== null) {
  const home = container.closest<HTMLElement>(`[${pendingAttribute}]`);
  if (home !== null) void revealWhenDrawn(home, container, [feltImage, cardBackImage]);
  const root = createRoot(container);
  // At once rather than in a scheduled task: the first drawing, its effects
  // (the deal) and the dealt drawing all happen before this script returns,
  // with no frame in between, since nobody sees the empty board anyway.
  flushSync(() => root.render(<GameScreen />));
}
