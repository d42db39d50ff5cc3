// Follows the container's size. A canvas resize clears the drawing, so
// notifications are debounced to one resize per 100 ms of quiet.
import type { Environment } from "./environment";
import type { FireworksOptions } from "./options";

const debounceMs = 100;

export class ResizeWatcher {
  resizer: Pick<ResizeObserver, "observe" | "unobserve"> | undefined;
  private timer: number | undefined;

  constructor(
    private readonly options: FireworksOptions,
    private readonly updateSize: () => void,
    private readonly container: Element,
    private readonly env: Pick<Environment, "timers" | "createResizeObserver">,
  ) {}

  mount(): void {
    // The observer is made once and kept for later mounts.
    this.resizer ??= this.env.createResizeObserver(() => {
      this.env.timers.clear(this.timer);
      this.timer = this.env.timers.set(() => {
        this.timer = undefined;
        this.updateSize();
      }, debounceMs);
    });
    if (this.options.autoresize) this.resizer.observe(this.container);
  }

  unmount(): void {
    this.resizer?.unobserve(this.container);
  }
}
