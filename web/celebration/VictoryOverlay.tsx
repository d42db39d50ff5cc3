// Shown while the game is won: fireworks over the whole window and, above
// them, a small dialog that offers a new game. Both layers are fixed to the
// viewport, so where the overlay sits in the board only decides its stacking.
import { memo } from "preact/compat";
import { useEffect, useRef } from "preact/hooks";
import { FireworksLayer } from "./FireworksLayer";
import { drawBackdrop, engineDrawsNoBackdrop } from "./pageBackdrop";
import { TrophyIcon } from "./TrophyIcon";

export interface VictoryOverlayProps {
  onRestart?: () => void;
}

// Memoised on onRestart, which the game screen keeps for its lifetime: the
// overlay renders once per win and so creates one fireworks engine per win.
export const VictoryOverlay = memo(function VictoryOverlay({ onRestart }: VictoryOverlayProps) {
  const dialogLayer = useRef<HTMLDivElement>(null);
  const backdrop = useRef<HTMLCanvasElement>(null);
  // Read once per win: whether the page must draw the box's backdrop itself.
  const ownBackdrop = useRef(engineDrawsNoBackdrop()).current;

  useEffect(() => {
    const layer = dialogLayer.current;
    const canvas = backdrop.current;
    if (!layer || !canvas) return;
    // The fireworks' canvas, in the layer just before the dialog's.
    return drawBackdrop(canvas, () => layer.previousElementSibling?.querySelector("canvas") ?? null, layer);
  }, []);

  return (
    <>
      {/* The display never takes pointer input; the dialog layer above shields the board. */}
      <FireworksLayer className="pointer-events-none fixed inset-0 z-40" />
      <div ref={dialogLayer} className="fixed inset-0 z-50 flex items-center justify-center p-6 max-md:-translate-y-50">
        <div className="relative overflow-hidden rounded-xs border-2 border-black bg-black/45 shadow-2xl backdrop-blur-2xl">
          {/* Where the engine draws no backdrop filter, the blurred, tinted backdrop drawn by the page (pageBackdrop.ts). */}
          {ownBackdrop && <canvas ref={backdrop} aria-hidden="true" className="absolute inset-0 size-full" />}
          <div className="relative flex flex-col items-center gap-4 p-4 text-center">
            <div className="flex items-center justify-center">
              <TrophyIcon />
            </div>
            <div>
              <h1 className="font-[UnifrakturCook] text-3xl/[1.2] text-white">You Won!</h1>
            </div>
            <button
              type="button"
              onClick={() => onRestart?.()}
              className="group relative mt-1 inline-flex items-center gap-3 overflow-hidden rounded-xs border border-yellow-300 bg-black/30 px-3 py-2 text-yellow-300 shadow-[0_10px_30px_rgba(16,185,129,0.35)] transition-all duration-200 ease-[cubic-bezier(0.4,0,0.2,1)] will-change-transform hover:border-green-500 hover:bg-black/80 hover:text-green-500 hover:shadow-[0_14px_40px_rgba(16,185,129,0.5)] active:scale-98"
            >
              {/* A light band parked off the left edge; on hover it glides across and out on the right. */}
              <span
                aria-hidden="true"
                className="absolute inset-0 -translate-x-full bg-linear-to-r from-transparent via-white/20 to-transparent transition-transform duration-700 ease-[cubic-bezier(0.4,0,0.2,1)] group-hover:translate-x-full"
              />
              <span className="relative text-lg">New Game</span>
            </button>
          </div>
        </div>
      </div>
    </>
  );
});
