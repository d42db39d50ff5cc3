// Records the pointer over the canvas, for rockets aimed at it. Records
// nothing unless aiming by click or by movement is switched on.
import type { FireworksOptions } from "./options";

const eventNames = ["pointerdown", "pointerup", "pointermove"] as const;

export class PointerTracker {
  active = false;
  x: number | undefined;
  y: number | undefined;
  private listeningOn: HTMLCanvasElement | undefined;

  constructor(
    private readonly options: FireworksOptions,
    // The engine may replace its canvas between runs; listen on the current one.
    private readonly canvas: () => HTMLCanvasElement,
  ) {}

  mount(): void {
    this.unmount();
    const canvas = this.canvas();
    for (const name of eventNames) canvas.addEventListener(name, this.onPointer);
    this.listeningOn = canvas;
  }

  unmount(): void {
    const canvas = this.listeningOn;
    if (!canvas) return;
    for (const name of eventNames) canvas.removeEventListener(name, this.onPointer);
    this.listeningOn = undefined;
  }

  private readonly onPointer = (event: PointerEvent): void => {
    const { click, move } = this.options.mouse;
    if (!click && !move) return;
    const canvas = event.currentTarget instanceof HTMLElement ? event.currentTarget : this.canvas();
    this.x = event.pageX - canvas.offsetLeft;
    this.y = event.pageY - canvas.offsetTop;
    if (event.type === "pointerdown") this.active = click;
    else if (event.type === "pointerup") this.active = false;
  };
}
