// Client entry of the home document. The delivered markup holds only the empty
// game container; the game screen is rendered into it here, once the page's
// script runs, and the page is revealed when the dealt board can be drawn.
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { GameScreen } from "./GameScreen";
import { pendingAttribute, revealWhenDrawn } from "./reveal";

const container = document.getElementById("game");
if (container !== null) {
  const home = container.closest<HTMLElement>(`[${pendingAttribute}]`);
  if (home !== null) void revealWhenDrawn(home, container);
  const root = createRoot(container);
  // Rendered in this task rather than in one React would schedule after the
  // page's next frame: the deal and its faces' requests start that much sooner.
  flushSync(() => root.render(<GameScreen />));
}
