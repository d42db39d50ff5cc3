// The board appears in one step. The home page is delivered with its content
// held back (`data-board-pending`: black, nothing drawn), and stays so while
// the first deal is rendered, its face images and the card back and felt are
// loaded and decoded, and the toolbar's font has arrived. Then the attribute
// goes and the next frame paints the whole dealt board at once, instead of a
// backdrop, then empty felt, then cards popping in as each image lands.
import { gameStore, type GameState } from "../engine";

/** After this long the board is shown whatever is still missing. */
const revealDeadlineMs = 3000;

/**
 * How long held-back work waits after the board's frame. The host still has
 * to put that frame on screen, on the same thread that answers the page's
 * requests, so a burst of requests right away would queue in front of it.
 */
const settleMs = 250;

export const pendingAttribute = "data-board-pending";

/** Work held back until the board is on screen; null when nothing is held back. */
let waiting: (() => void)[] | null = null;

/**
 * Runs `work` once the revealed board has been painted, or at once when no
 * reveal is pending (a page without one, a test). Returns a cancel function.
 */
export function afterReveal(work: () => void): () => void {
  if (waiting === null) {
    work();
    return () => {};
  }
  let live = true;
  waiting.push(() => live && work());
  return () => {
    live = false;
  };
}

/** Resolves once the store holds a deal. */
function dealt(): Promise<void> {
  const hasDeal = (state: GameState) => state.stock.length > 0 || state.tableau.some((column) => column.length > 0);
  return new Promise((done) => {
    if (hasDeal(gameStore.getState())) return done();
    const stop = gameStore.subscribe((state) => {
      if (!hasDeal(state)) return;
      stop();
      done();
    });
  });
}

const nextFrame = () => new Promise<void>((done) => requestAnimationFrame(() => done()));

function settled(image: HTMLImageElement): Promise<unknown> {
  const arrived = image.complete
    ? Promise.resolve()
    : new Promise<void>((done) => {
        image.addEventListener("load", () => done(), { once: true });
        image.addEventListener("error", () => done(), { once: true });
      });
  // A face that fails to load shows its id instead; that is drawable too.
  return arrived.then(() => image.decode()).catch(() => undefined);
}

/**
 * The images the style sheet draws as backgrounds (the felt, the card back):
 * the exported page preloads each of them in its head, so the links name
 * them without a walk through every rule of the sheet, which took about
 * 10 ms before the first render. (Pages from the development server preload
 * none, so there the reveal does not wait for them.)
 */
export function preloadedImages(root: ParentNode = document): string[] {
  return [...root.querySelectorAll<HTMLLinkElement>('link[rel="preload"][as="image"]')].map((link) => link.href);
}

function decodeUrl(url: string): Promise<unknown> {
  const image = new Image();
  image.src = url;
  return image.decode().catch(() => undefined);
}

/** Resolves when the fonts and every image element in `board` can be painted without waiting. */
export async function drawable(board: Element): Promise<void> {
  // Layout first, so that the fonts the board uses start loading now.
  board.getBoundingClientRect();
  await Promise.all([document.fonts.ready, ...[...board.querySelectorAll("img")].map(settled)]);
}

/**
 * Shows `home` once the first deal in `board` is drawable, or after the
 * deadline, whichever comes first. Call it before the board is rendered:
 * the background images start decoding at once, alongside the rendering.
 */
export async function revealWhenDrawn(home: HTMLElement, board: Element): Promise<void> {
  waiting ??= [];
  const backgrounds = Promise.all(preloadedImages().map(decodeUrl));
  const ready = (async () => {
    await dealt();
    // The deal's cards are in the document from the frame after the deal,
    // and by then the style sheet has applied, so the fonts it names are
    // among those the wait below covers.
    await nextFrame();
    await Promise.all([drawable(board), backgrounds]);
  })();
  const deadline = new Promise<void>((done) => setTimeout(done, revealDeadlineMs));
  await Promise.race([ready, deadline]);
  home.removeAttribute(pendingAttribute);
  // Past the frame that paints the board, and a moment for it to show.
  await nextFrame();
  await new Promise((done) => setTimeout(done, settleMs));
  const held = waiting ?? [];
  waiting = null;
  for (const work of held) work();
}
