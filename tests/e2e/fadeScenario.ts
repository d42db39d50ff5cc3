// Runs in the browser page of the fade test: two fireworks engines on equal
// canvases, the same seed and the same frames, one of them made to fade its
// whole canvas every frame. Their pixels must stay the same.
import { FireworksEngine } from "../../web/celebration/fireworksEngine";
import type { FrameScheduler } from "../../web/celebration/environment";
import { seeded } from "../support/seeded.mjs";

export interface FadeComparison {
  frames: number;
  /** Frames in which the display had ink on it. */
  inkedFrames: number;
  /** The first frame whose pixels differ, with how many bytes differ; null when none. */
  firstDifference: { frame: number; bytes: number } | null;
}

/** Frames handed out by hand, 60 a second. */
class ManualFrames implements FrameScheduler {
  private time = 0;
  private pending: ((time: number) => void) | null = null;
  now = () => this.time;
  request = (callback: (time: number) => void) => {
    this.pending = callback;
    return 1;
  };
  cancel = () => void (this.pending = null);
  step(): void {
    this.time += 1000 / 60;
    const callback = this.pending;
    this.pending = null;
    callback?.(this.time);
  }
}

function engineOn(stage: HTMLElement, opacity: number, seed: number, frames: ManualFrames): FireworksEngine {
  const container = document.createElement("div");
  container.style.cssText = "position:absolute;inset:0";
  stage.append(container);
  return new FireworksEngine(
    container,
    { opacity },
    {
      random: seeded(seed),
      frames,
      createResizeObserver: () => ({ observe() {}, unobserve() {} }),
    },
  );
}

export function compareFades(stage: HTMLElement, opacity: number, frameCount: number, seed: number): FadeComparison {
  const framesA = new ManualFrames();
  const framesB = new ManualFrames();
  const bounded = engineOn(stage, opacity, seed, framesA);
  const whole = engineOn(stage, opacity, seed, framesB);
  // The reference: every fade covers the whole canvas.
  const reference = whole.ctx!;
  const fillRect = reference.fillRect.bind(reference);
  reference.fillRect = (x, y, w, h) =>
    reference.globalCompositeOperation === "destination-out" ? fillRect(0, 0, whole.width, whole.height) : fillRect(x, y, w, h);

  bounded.start();
  whole.start();
  const read = (engine: FireworksEngine) => engine.ctx!.getImageData(0, 0, engine.width, engine.height).data;
  let inkedFrames = 0;
  let firstDifference: FadeComparison["firstDifference"] = null;
  for (let frame = 1; frame <= frameCount && !firstDifference; frame++) {
    framesA.step();
    framesB.step();
    const a = read(bounded);
    const b = read(whole);
    let bytes = 0;
    let ink = false;
    for (let i = 0; i < a.length; i++) {
      if (a[i] !== b[i]) bytes++;
      if (!ink && (i & 3) === 3 && b[i]! > 0) ink = true;
    }
    if (ink) inkedFrames++;
    if (bytes > 0) firstDifference = { frame, bytes };
  }
  bounded.stop(true);
  whole.stop(true);
  stage.replaceChildren();
  return { frames: frameCount, inkedFrames, firstDifference };
}
