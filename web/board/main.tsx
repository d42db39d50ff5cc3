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
  // Rendered now rather than in a task React would schedule after the page's
  // next frame: the deal and its faces' requests start that much sooner. Now
  // means once the scripts that are running have finished, so that the deal's
  // draws of Math.random are the first of their run; the tests steer the
  // deal that way (tests/support/steering.ts), and React draws twice as it
  // loads.
  queueMicrotask(() => flushSync(() => root.render(<GameScreen />)));
}
