// Steering Math.random in a page, so that a test or a benchmark gets the deal
// it chose. The script runs before the page's own scripts (Playwright's init
// script, or the host's document-start script). Each synchronous run of page
// code reads the values from the start: the shuffle draws all it needs in one
// run, and a stray draw elsewhere (a library that takes one as it loads)
// cannot shift its values. Past the last value the real generator answers.

/** Values Math.random returns in order, or one value for every draw. */
export type Draws = readonly number[] | number;

export interface SteeringOptions {
  /**
   * Once a run has used up every value (the deal), the real generator comes
   * back for good, so later deals and the fireworks are random again. Without
   * it every new deal gets the same values again.
   */
  once?: boolean;
}

/** The steering as a script's source text, for any engine. */
export function steeringScript(draws: Draws, { once = false }: SteeringOptions = {}): string {
  return `(() => {
  const values = ${JSON.stringify(draws)};
  if (typeof values === "number") { Math.random = () => values; return; }
  const once = ${once};
  const real = Math.random;
  let next = 0;
  let running = false;
  Math.random = () => {
    if (!running) {
      running = true;
      queueMicrotask(() => { running = false; next = 0; });
    }
    if (next >= values.length) return real();
    const value = values[next++];
    if (once && next === values.length) Math.random = real;
    return value;
  };
})();`;
}
