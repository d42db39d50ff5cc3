// The home document's content. Only the backdrop and the empty game
// container are delivered; the game screen is mounted into #game on the
// client once the page's script has run.
export function HomePage() {
  return (
    <div className="relative flex-1 overflow-hidden bg-linear-to-br from-zinc-950 via-black to-zinc-900 font-sans text-white">
      <div className="pointer-events-none absolute inset-0">
        <div className="absolute -top-32 -left-32 size-96 rounded-full bg-cyan-500/10 blur-3xl" />
        <div className="absolute -right-32 -bottom-32 size-96 rounded-full bg-fuchsia-500/10 blur-3xl" />
      </div>
      <div id="game" className="relative z-10 flex flex-col items-center justify-center" />
    </div>
  );
}
