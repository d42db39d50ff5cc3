// The drag in the game's own engine: solitaire-automation under a private
// Xvfb, driven through WebKitWebDriver with W3C pointer actions along the same
// path as the page benchmark's drag in Chromium. A script that runs before the
// page's own (given to the host as a document-start script; the bundle has no
// hooks) stamps every animation frame between the press and the release, and
// the figures are the intervals between those frames: how smoothly the window
// keeps drawing while the card follows the pointer. Xvfb has no vertical
// sync: WebKit paces frames at 60 Hz, so 16.7 ms is an unbroken run.
//
//   npx jiti tests/bench/dragWebkit.ts [AUTOMATION-BINARY]
import { automationBinary, Game } from "../webkit/game";
import type { Driver, PointerStep } from "../webkit/webdriver";
import { quantile, summarise, type Figure } from "./figures";
import { dragPath, dragMoves } from "./pageBench";
import { measureInGame, runAlone } from "./webkitGame";

const section = "drag";
const dragRuns = Number(process.env.BENCH_WEBKIT_DRAGS ?? 5);
/** Time the driver takes over each move: one move per 60 Hz frame. */
const moveMs = 16;

export interface DragFrames {
  /** Intervals between consecutive animation frames of the drag, in ms, sorted. */
  intervals: number[];
  /** Pointer moves the page saw during the drag. */
  moves: number;
}

declare global {
  interface Window {
    __dragFrames: { stamps: number[]; moves: number };
  }
}

// Runs before the page's scripts. A frame loop of its own, from the press to
// the release, records the timestamp each frame hands to its callbacks.
export function watchDragFrames(): void {
  const record = { stamps: [] as number[], moves: 0 };
  window.__dragFrames = record;
  let dragging = false;
  const frame = (now: number) => {
    if (!dragging) return;
    record.stamps.push(now);
    requestAnimationFrame(frame);
  };
  window.addEventListener(
    "pointerdown",
    () => {
      dragging = true;
      record.stamps = [];
      record.moves = 0;
      requestAnimationFrame(frame);
    },
    true,
  );
  window.addEventListener("pointermove", () => dragging && record.moves++, true);
  window.addEventListener("pointerup", () => (dragging = false), true);
}

const grabScript = `
  const cards = document.querySelectorAll('[data-dropzone="tableau"][data-column="6"] > div > *');
  const top = cards[cards.length - 1];
  if (!top) return null;
  const box = top.getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + 8 };`;

const readScript = `
  const { stamps, moves } = window.__dragFrames;
  const intervals = stamps.slice(1).map((t, i) => t - stamps[i]).sort((a, b) => a - b);
  return { intervals, moves };`;

async function dragOnce(game: Game): Promise<DragFrames> {
  const grab = await game.session.execute<{ x: number; y: number } | null>(grabScript);
  if (grab === null) throw new Error("no card in the last column");
  const moves: PointerStep[] = dragPath(grab, dragMoves).map((point) => ({ type: "pointerMove", ...point, duration: moveMs }));
  await game.session.pointer([{ type: "pointerMove", ...grab }, { type: "pointerDown" }, ...moves, { type: "pointerUp" }]);
  const frames = await game.session.execute<DragFrames>(readScript);
  const board = await game.board();
  // The path ends where it began: the card must be back in its column, with
  // nothing of the drag left on the page.
  if (board.dragLeftovers.length > 0) throw new Error(`the drag left ${board.dragLeftovers.join(", ")}`);
  if (frames.intervals.length < 10) throw new Error(`only ${frames.intervals.length + 1} frames during the drag`);
  return frames;
}

export async function measureDragInWebkit(binary = automationBinary): Promise<Figure[]> {
  // The fixed deal of the page benchmark, so both engines drag the same card.
  const open = (driver: Driver) => Game.open(driver, 0.5, binary, `(${watchDragFrames.toString()})();`);
  return measureInGame(open, async (game) => {
    await dragOnce(game); // warm-up: the first drag builds the layer and decodes its image
    const runs: DragFrames[] = [];
    for (let run = 0; run < dragRuns; run++) runs.push(await dragOnce(game));
    const note = `${dragMoves}-move drag of one card, W3C pointer actions ${moveMs} ms apart (Xvfb paces 60 Hz)`;
    return [
      summarise(section, "WebKit frame interval during a drag, median", "ms", runs.map((r) => quantile(r.intervals, 0.5)), note),
      summarise(section, "WebKit frame interval during a drag, worst", "ms", runs.map((r) => r.intervals.at(-1)!), "the longest gap between two frames of each drag"),
      summarise(section, "  frames during the drag", "count", runs.map((r) => r.intervals.length + 1)),
      summarise(section, "  pointer moves the page saw", "count", runs.map((r) => r.moves)),
    ];
  });
}

runAlone("dragWebkit.ts", measureDragInWebkit);
