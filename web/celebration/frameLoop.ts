// Drives rendering at about 60 frames a second whatever the display's rate.
import type { FrameScheduler } from "./environment";
import type { FireworksOptions } from "./options";

export class FrameLoop {
  /** Grows with rendered time and triggers launches; reset by each launch. */
  tick = 0;
  rafId = 0;
  readonly fps = 60;
  /** Absorbs frame-time jitter so a 60 Hz display renders practically every frame. */
  readonly tolerance = 0.1;
  /** Time base of the last rendered frame. */
  now = 0;
  private mounted = false;

  constructor(
    private readonly options: FireworksOptions,
    private readonly render: () => void,
    private readonly frames: FrameScheduler,
  ) {}

  get interval(): number {
    return 1000 / this.fps;
  }

  mount(): void {
    if (this.mounted) this.frames.cancel(this.rafId);
    this.mounted = true;
    this.now = this.frames.now();
    this.rafId = this.frames.request(this.onFrame);
  }

  unmount(): void {
    if (!this.mounted) return;
    this.mounted = false;
    this.frames.cancel(this.rafId);
  }

  private readonly onFrame = (time: number): void => {
    // Ask for the next frame first, so the loop survives whatever follows.
    this.rafId = this.frames.request(this.onFrame);
    const elapsed = time - this.now;
    const interval = this.interval;
    if (elapsed < interval - this.tolerance) return;
    this.render();
    // Carrying the remainder keeps the phase on displays faster than 60 Hz.
    // A frame let through by the tolerance, just short of a whole interval,
    // carries nothing: counting all of it as remainder would leave the time
    // base where it was, and every later frame of a fast display would render.
    const remainder = elapsed < interval ? 0 : elapsed % interval;
    this.now = time - remainder;
    this.tick += (elapsed * (this.options.intensity * Math.PI)) / 1000;
  };
}
