// Client entry of the home document. The delivered markup holds only the empty
// game container; the game screen arrives as a script chunk of its own once
// the page has started, and is rendered into the container here.
import { createRoot } from "react-dom/client";

async function mountGame(): Promise<void> {
  const container = document.getElementById("game");
  if (container === null) return;
  const { GameScreen } = await import("./GameScreen");
  createRoot(container).render(<GameScreen />);
}

void mountGame();
