// Moves cards with the pointer. While a drag runs the controller alone draws
// the dragged cards, as images in a fixed layer outside the views' tree, so that
// following the pointer writes one transform per frame and redraws no view.
// The store only hears of the drag at its start (hide the cards) and at its
// end (the move, then show whatever is left).
import type { Card, GameState, PileRef } from "../engine";
import { gameStore } from "../engine";
import { dropZoneAt, pileOfZone } from "./dropZone";

/** The store actions a drag needs. */
export interface DragStore {
  getState(): Pick<GameState, "setDraggingIds" | "clearDraggingIds" | "moveCards">;
}

/**
 * The pointer-down that starts a drag. `currentTarget` is the pressed card's
 * box; the pointer events Preact hands to a view's handler fit this as they are.
 */
export interface DragStartEvent {
  readonly clientX: number;
  readonly clientY: number;
  readonly currentTarget: EventTarget | null;
  readonly pointerId?: number;
  preventDefault(): void;
}

export interface DragPayload {
  /** Bottom to top, the pressed card first. */
  readonly cards: readonly Card[];
  readonly source: PileRef;
}

interface CurrentDrag extends DragPayload {
  readonly offsetX: number;
  readonly offsetY: number;
  readonly pointerId: number | undefined;
}

function rootMetric(name: string): string {
  return getComputedStyle(document.documentElement).getPropertyValue(name).trim();
}

export class DragController {
  private drag: CurrentDrag | null = null;
  private layer: HTMLDivElement | null = null;
  /** The layer's children; grows to the largest drag and never shrinks. */
  private readonly pool: HTMLImageElement[] = [];
  /** The face each pool image last loaded, so a repeat drag fetches nothing. */
  private readonly loaded = new WeakMap<HTMLImageElement, string>();
  private pendingFrame: number | null = null;
  /** The latest pointer position, in viewport px; the next frame acts on it. */
  private pointerX = 0;
  private pointerY = 0;
  private hovered: Element | null = null;

  constructor(private readonly store: DragStore) {}

  /** Whether a drag is in progress. */
  get active(): boolean {
    return this.drag !== null;
  }

  readonly startDrag = (event: DragStartEvent, { cards, source }: DragPayload): void => {
    event.preventDefault();
    // One drag at a time: a second finger must not steal or restart it.
    if (this.drag !== null || cards.length === 0) return;
    const box = (event.currentTarget as Element).getBoundingClientRect();
    this.drag = {
      cards,
      source,
      offsetX: event.clientX - box.left,
      offsetY: event.clientY - box.top,
      pointerId: event.pointerId,
    };
    this.store.getState().setDraggingIds(cards.map((card) => card.id));

    const layer = this.ensureLayer();
    const width = rootMetric("--card-width");
    const overlap = rootMetric("--card-overlap");
    while (this.pool.length < cards.length) {
      const image = document.createElement("img");
      image.draggable = false;
      image.alt = "";
      image.style.width = width;
      image.style.borderRadius = "6px";
      image.style.display = "block";
      this.pool.push(image);
      layer.appendChild(image);
    }
    for (const image of this.pool) {
      image.style.display = "none";
      image.style.marginTop = "0";
    }
    cards.forEach((card, k) => {
      const image = this.pool[k] as HTMLImageElement;
      if (this.loaded.get(image) !== card.image) {
        image.src = card.image;
        this.loaded.set(image, card.image);
      }
      image.style.display = "block";
      if (k > 0) image.style.marginTop = overlap;
    });
    layer.style.display = "block";

    // Placed at once, so the grabbed card's image covers the pressed box exactly.
    this.pointerX = event.clientX;
    this.pointerY = event.clientY;
    this.applyPosition();

    window.addEventListener("pointermove", this.onMove, true);
    window.addEventListener("pointerup", this.onRelease);
    window.addEventListener("pointercancel", this.onCancel);
    window.addEventListener("blur", this.onBlur);
  };

  private ensureLayer(): HTMLDivElement {
    if (this.layer === null) {
      const layer = document.createElement("div");
      // Named for the tests and benchmarks that watch the drag from outside.
      layer.dataset.dragLayer = "";
      const style = layer.style;
      style.position = "fixed";
      style.left = "0";
      style.top = "0";
      style.zIndex = "9999";
      style.pointerEvents = "none";
      style.willChange = "transform";
      style.display = "none";
      document.body.appendChild(layer);
      this.layer = layer;
    }
    return this.layer;
  }

  private applyPosition(): void {
    const drag = this.drag as CurrentDrag;
    const x = this.pointerX - drag.offsetX;
    const y = this.pointerY - drag.offsetY;
    if (this.layer !== null) this.layer.style.transform = `translate3d(${x}px, ${y}px, 0)`;
  }

  // Once per frame, for the latest point only: the zone under it is marked
  // and the layer follows it. Neither can show before the next paint, so doing
  // either for every move (a mouse may report several a frame) is wasted. The
  // hit test comes first, while the page is still laid out from the last
  // frame; after the layer's write it would make the engine bring style and
  // layout up to date in the middle of the callback, only to do it again for
  // the paint.
  private readonly onFrame = (): void => {
    this.pendingFrame = null;
    if (this.drag === null) return;
    this.markZone(dropZoneAt(this.pointerX, this.pointerY));
    this.applyPosition();
  };

  private markZone(zone: Element | null): void {
    if (zone === this.hovered) return;
    this.hovered?.classList.remove("dropzone-hover");
    this.hovered = zone;
    zone?.classList.add("dropzone-hover");
  }

  /** Events of another pointer (a second finger) leave the drag alone. */
  private isOtherPointer(event: PointerEvent): boolean {
    const own = this.drag?.pointerId;
    return own !== undefined && event.pointerId !== own;
  }

  // A move only records where the pointer is; the frame does the rest. The
  // window hears it first, on its way down, and it goes no further: no view
  // handles a move, so the rest of its way through the document would be
  // spent on every move of the drag for nothing.
  private readonly onMove = (event: PointerEvent): void => {
    if (this.drag === null || this.isOtherPointer(event)) return;
    event.stopPropagation();
    this.pointerX = event.clientX;
    this.pointerY = event.clientY;
    if (this.pendingFrame === null) this.pendingFrame = requestAnimationFrame(this.onFrame);
  };

  private readonly onRelease = (event: PointerEvent): void => {
    if (this.drag === null || this.isOtherPointer(event)) return;
    this.end(dropZoneAt(event.clientX, event.clientY));
  };

  // A cancelled pointer or a window that loses focus (a system dialog, a
  // switch to another program) will never send the release: end the drag as
  // if the cards were let go outside every zone, so they go back.
  private readonly onCancel = (event: PointerEvent): void => {
    if (this.drag === null || this.isOtherPointer(event)) return;
    this.end(null);
  };

  private readonly onBlur = (event: Event): void => {
    if (this.drag === null || event.target !== window) return;
    this.end(null);
  };

  private end(zone: Element | null): void {
    const drag = this.drag as CurrentDrag;
    const store = this.store.getState();
    // The move comes before the ids are cleared, so a moved card never shows
    // for a moment in the pile it left.
    // A zone that names no pile takes the cards back, like a release outside every zone.
    const to = zone === null ? undefined : pileOfZone(zone);
    if (to !== undefined) store.moveCards({ cards: drag.cards, from: drag.source, to });
    this.markZone(null);
    store.clearDraggingIds();
    window.removeEventListener("pointermove", this.onMove, true);
    window.removeEventListener("pointerup", this.onRelease);
    window.removeEventListener("pointercancel", this.onCancel);
    window.removeEventListener("blur", this.onBlur);
    if (this.layer !== null) this.layer.style.display = "none";
    this.drag = null;
    if (this.pendingFrame !== null) {
      cancelAnimationFrame(this.pendingFrame);
      this.pendingFrame = null;
    }
  }
}

/** The document's one controller, shared by every card view. */
export const dragController = new DragController(gameStore);
