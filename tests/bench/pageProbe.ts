// Runs in the benchmarked page before any of its own scripts (an init
// script): records when the dealt board first reaches a frame, and, during a
// drag, how long the window's pointermove listeners run and which animation
// frames write the drag layer. It only observes; the page's code is its own.

export interface PageRecord {
  /** ms since navigation start of the frame that first held the 28 dealt cards. */
  dealtMs: number | null;
  /** ms since navigation start of the frame in which every dealt face had loaded. */
  facesMs: number | null;
  /** Per drag: calls and total ms of window pointermove listeners. */
  moveCalls: number;
  moveListenerMs: number;
  /** Animation frames that ran between the press and the release. */
  dragFrames: number;
  /** Frames whose callbacks wrote the drag layer's style, and how many writes. */
  layerFrames: number;
  layerWrites: number;
  /** Largest number of layer writes within one frame. */
  maxWritesPerFrame: number;
}

declare global {
  interface Window {
    __benchRecord: PageRecord;
    __benchResetDrag(): void;
  }
}

export function installPageProbe(): void {
  const record: PageRecord = {
    dealtMs: null,
    facesMs: null,
    moveCalls: 0,
    moveListenerMs: 0,
    dragFrames: 0,
    layerFrames: 0,
    layerWrites: 0,
    maxWritesPerFrame: 0,
  };
  window.__benchRecord = record;
  window.__benchResetDrag = () => {
    Object.assign(record, { moveCalls: 0, moveListenerMs: 0, dragFrames: 0, layerFrames: 0, layerWrites: 0, maxWritesPerFrame: 0 });
  };

  const nativeRaf = window.requestAnimationFrame.bind(window);
  const isLayer = (node: Node) => node instanceof HTMLElement && node.hasAttribute("data-drag-layer");

  // Layer writes made inside a frame callback are taken from the observer
  // right after that callback, so each is tied to its frame.
  const styleWrites = new MutationObserver(() => {});
  const startObserving = () =>
    styleWrites.observe(document.documentElement, { subtree: true, attributes: true, attributeFilter: ["style"] });
  if (document.documentElement) startObserving();
  else document.addEventListener("readystatechange", startObserving, { once: true });

  let frameWrites = new Map<number, number>();
  window.requestAnimationFrame = (callback: FrameRequestCallback) =>
    nativeRaf((time) => {
      callback(time);
      const writes = styleWrites.takeRecords().filter((change) => isLayer(change.target)).length;
      if (writes > 0) frameWrites.set(time, (frameWrites.get(time) ?? 0) + writes);
    });

  // The drag's frames, counted by a loop of our own between press and release.
  let dragging = false;
  const countFrame = () => {
    if (!dragging) return;
    record.dragFrames++;
    nativeRaf(countFrame);
  };
  window.addEventListener(
    "pointerdown",
    () => {
      dragging = true;
      frameWrites = new Map();
      nativeRaf(countFrame);
    },
    true,
  );
  window.addEventListener(
    "pointerup",
    () => {
      dragging = false;
      record.layerFrames = frameWrites.size;
      record.layerWrites = [...frameWrites.values()].reduce((sum, n) => sum + n, 0);
      record.maxWritesPerFrame = Math.max(0, ...frameWrites.values());
    },
    true,
  );

  // Times every pointermove listener the page puts on the window.
  const wrapped = new WeakMap<object, EventListener>();
  const nativeAdd = EventTarget.prototype.addEventListener;
  const nativeRemove = EventTarget.prototype.removeEventListener;
  EventTarget.prototype.addEventListener = function (this: EventTarget, type, listener, options) {
    if (this === window && type === "pointermove" && typeof listener === "function") {
      let timed = wrapped.get(listener);
      if (timed === undefined) {
        const original = listener;
        timed = function (this: unknown, event: Event) {
          const start = performance.now();
          try {
            original.call(this, event);
          } finally {
            record.moveListenerMs += performance.now() - start;
            record.moveCalls++;
          }
        };
        wrapped.set(listener, timed);
      }
      return nativeAdd.call(this, type, timed, options);
    }
    return nativeAdd.call(this, type, listener, options);
  };
  EventTarget.prototype.removeEventListener = function (this: EventTarget, type, listener, options) {
    const timed = listener && typeof listener === "function" ? wrapped.get(listener) : undefined;
    return nativeRemove.call(this, type, timed ?? listener, options);
  };

  // The first frame holding all 28 dealt cards, and the first in which every
  // face drawn on the board has loaded.
  const watchDeal = () => {
    if (record.facesMs !== null) return;
    nativeRaf((time) => {
      const dealt = document.querySelectorAll('[data-dropzone="tableau"] > div > *').length === 28;
      if (dealt && record.dealtMs === null) record.dealtMs = time;
      if (dealt) {
        const faces = [...document.querySelectorAll<HTMLImageElement>("[data-dropzone] img")];
        if (faces.length > 0 && faces.every((face) => face.complete && face.naturalWidth > 0)) record.facesMs = time;
      }
      watchDeal();
    });
  };
  watchDeal();
}
