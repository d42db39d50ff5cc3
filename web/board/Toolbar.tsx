// The three toolbar buttons. Plain buttons, so they also answer the keyboard
// when focused; there are no shortcuts.
import { memo } from "preact/compat";

const buttonClass =
  "cursor-pointer rounded-none border border-green-400/70 bg-green-500/10 p-2 font-mono text-xs tracking-[0.25em] uppercase shadow-[0_4px_5px_rgba(0,0,0,0.45)] transition-colors duration-100 hover:bg-blue-500/30 active:translate-y-0.5 active:scale-95 active:bg-green-400/50 active:shadow-none";

export interface ToolbarProps {
  onUndo: () => void;
  onHint: () => void;
  onNewGame: () => void;
}

export const Toolbar = memo(function Toolbar({ onUndo, onHint, onNewGame }: ToolbarProps) {
  return (
    <div className="col-start-4 col-end-[span_4] flex justify-end gap-2">
      <button type="button" className={buttonClass} onClick={onUndo}>
        Undo
      </button>
      <button type="button" className={buttonClass} onClick={onHint}>
        Hint
      </button>
      <button type="button" className={buttonClass} onClick={onNewGame}>
        New Game
      </button>
    </div>
  );
});
