// The home document's content. Only the backdrop and the empty game
// container are delivered; the game screen is mounted into #game on the
// client once the page's script has run. The container is held back (black,
// nothing drawn) until the dealt board can be shown whole; see reveal.ts.
/** @jsxImportSource preact */
export function HomePage() {
  return (
    <div
      data-board-pending=""
      className="relative flex-1 overflow-hidden bg-linear-to-br from-zinc-950 via-black to-zinc-900 font-sans text-white">
      <div className="pointer-events-none absolute inset-0">
        {/* Two 384 px discs blurred by 64 px, centred 64 px in from opposite
            corners; see .soft-glow in globals.css. */}
        <div className="soft-glow absolute -top-80 -left-80 [--glow:var(--color-cyan-500)]" />
        <div className="soft-glow absolute -right-80 -bottom-80 [--glow:var(--color-fuchsia-500)]" />
      </div>
      <div id="game" className="relative z-10 flex flex-col items-center justify-center" />
    </div>
  );
}
