// Client entry of the home document. The delivered markup holds only the empty
// game container; the game screen is rendered into it here, once the page's
// script runs, and the page is revealed when the dealt board can be drawn.
import { createRoot } from "react-dom/client";
import { GameScreen } from "./GameScreen";
import { pendingAttribute, revealWhenDrawn } from "./reveal";

const container = document.getElementById("game");
if (container !== null) {
  const home = container.closest<HTMLElement>(`[${pendingAttribute}]`);
  if (home !== null) void revealWhenDrawn(home, container);
  createRoot(container).render(<GameScreen />);
}
