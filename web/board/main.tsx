// Client entry of the home document. The delivered markup holds only the empty
// game container; the game screen is rendered into it here, once the page's
// script runs, and the page is revealed when the dealt board can be drawn.
import { options, render } from "preact";
import { GameScreen } from "./GameScreen";
import { pendingAttribute, revealWhenDrawn } from "./reveal";

// Preact runs effects after the next frame by default. Here they run as soon
// as the render that queued them has committed, before the page paints: the
// views start listening to the store in an effect, and the first deal is made
// while they mount (GameScreen), so with the default they would draw it a
// frame late, and the reveal (reveal.ts) would find no faces to wait for.
options.requestAnimationFrame = (runEffects) => queueMicrotask(runEffects);

const container = document.getElementById("game");
if (container !== null) {
  const home = container.closest<HTMLElement>(`[${pendingAttribute}]`);
  if (home !== null) void revealWhenDrawn(home, container);
  // Rendered now rather than at the page's next frame: the deal and its
  // faces' requests start that much sooner. Now means once the scripts that
  // are running have finished, so that the deal's draws of Math.random are
  // the first of their run whatever a module draws as it loads; the tests
  // steer the deal that way (tests/support/steering.ts).
  queueMicrotask(() => render(<GameScreen />, container));
}
