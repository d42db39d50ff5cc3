// The fireworks display: rockets rise from the bottom edge, burst into
// sparks, and every frame fades what is already drawn so trails stay short.
import { platformEnvironment, type Environment } from "./environment";
import { FrameLoop } from "./frameLoop";
import { InkedArea } from "./inkedArea";
import { defaultOptions, type Boundaries, type FireworksOptions, type PartialOptions } from "./options";
import { PointerTracker } from "./pointerTracker";
import { ResizeWatcher } from "./resizeWatcher";
import { RocketTrace } from "./rocketTrace";
import { SoundPlayer } from "./soundPlayer";
import { SparkParticle } from "./sparkParticle";
import { trailStart, type Point } from "./trail";
import { absFloor, mergeOptions, randomBetween, randomIntInclusive } from "./utils";

export interface Size {
  width?: number;
  height?: number;
}

export class FireworksEngine {
  readonly target: HTMLElement;
  readonly container: HTMLElement;
  canvas!: HTMLCanvasElement;
  ctx: CanvasRenderingContext2D | null = null;
  width = 0;
  height = 0;
  readonly traces: RocketTrace[] = [];
  readonly explosions: SparkParticle[] = [];
  waitStopRaf: (() => void) | null = null;

  readonly opts: FireworksOptions = defaultOptions();
  readonly sound: SoundPlayer;
  readonly resize: ResizeWatcher;
  readonly mouse: PointerTracker;
  readonly raf: FrameLoop;

  private running = false;
  private readonly env: Environment;
  private readonly inked = new InkedArea();

  constructor(container: HTMLElement, options: PartialOptions = {}, environment: Partial<Environment> = {}) {
    this.env = { ...platformEnvironment(), ...environment };
    this.target = container;
    this.container = container;
    this.createCanvas(this.target);
    this.updateOptions(options);
    // All four helpers share the live options record, so later updates reach them.
    this.sound = new SoundPlayer(this.opts, this.env);
    this.resize = new ResizeWatcher(this.opts, () => this.updateSize(), this.container, this.env);
    this.mouse = new PointerTracker(this.opts, () => this.canvas);
    this.raf = new FrameLoop(this.opts, () => this.render(), this.env.frames);
  }

  get isRunning(): boolean {
    return this.running;
  }

  get currentOptions(): FireworksOptions {
    return this.opts;
  }

  start(): void {
    if (this.running) return;
    if (!this.canvas.isConnected) this.createCanvas(this.target);
    this.running = true;
    this.resize.mount();
    this.mouse.mount();
    this.raf.mount();
  }

  stop(remove = false): void {
    if (!this.running) return;
    this.running = false;
    this.resize.unmount();
    this.mouse.unmount();
    this.raf.unmount();
    this.clear();
    if (remove) this.canvas.remove();
  }

  /**
   * Ends automatic launches, lets what is in the air burn out, then stops.
   * Completes at once when not running.
   */
  waitStop(remove = false): Promise<void> {
    if (!this.running) return Promise.resolve();
    return new Promise((done) => {
      const windDown = (): void => {
        // A later wind-down replaces this one; the stale callback just ends.
        if (this.waitStopRaf !== windDown) return;
        this.env.frames.request(windDown);
        if (this.traces.length > 0 || this.explosions.length > 0) return;
        this.waitStopRaf = null;
        this.stop(remove);
        done();
      };
      this.waitStopRaf = windDown;
      windDown();
    });
  }

  /** Toggles running; only the frame loop follows, resize and pointer watching stay as they are. */
  pause(): void {
    this.running = !this.running;
    if (this.running) this.raf.mount();
    else this.raf.unmount();
  }

  clear(): void {
    if (!this.ctx) return;
    this.traces.length = 0;
    this.explosions.length = 0;
    this.ctx.clearRect(0, 0, this.width, this.height);
    this.inked.reset();
  }

  /** Fires count rockets now and winds the display down once they have burned out. */
  launch(count = 1): void {
    for (let i = 0; i < count; i++) this.createTrace();
    if (this.waitStopRaf) return;
    this.start();
    void this.waitStop();
  }

  updateOptions(partial: PartialOptions): void {
    const merged = mergeOptions(this.opts, partial);
    Object.assign(this.opts, merged);
  }

  updateSize({ width = this.container.clientWidth, height = this.container.clientHeight }: Size = {}): void {
    this.width = width;
    this.height = height;
    // Setting the buffer size also empties the canvas.
    this.canvas.width = width;
    this.canvas.height = height;
    this.inked.reset();
    this.updateBoundaries({ ...this.opts.boundaries, width, height });
  }

  updateBoundaries(boundaries: Partial<Boundaries>): void {
    this.updateOptions({ boundaries });
  }

  /**
   * One frame: fade, then launch, move and draw with additive blending. The
   * fade covers only where the last frames drew (InkedArea): the pixels are
   * those of a fade over the whole canvas, at a fraction of the repainting.
   */
  render(): void {
    const ctx = this.ctx;
    if (!ctx || !this.running) return;
    const { opacity, lineStyle, lineWidth } = this.opts;
    ctx.globalCompositeOperation = "destination-out";
    ctx.fillStyle = `rgba(0, 0, 0, ${opacity})`;
    const fade = this.inked.fadeRect(opacity, this.width, this.height);
    if (fade) ctx.fillRect(...fade);
    ctx.globalCompositeOperation = "lighter";
    ctx.lineCap = lineStyle;
    ctx.lineJoin = "round";
    ctx.lineWidth = randomBetween(lineWidth.trace.min, lineWidth.trace.max, this.env.random);
    this.initTrace();
    this.drawTrace(ctx);
    this.drawExplosion(ctx);
    this.inked.endFrame();
  }

  private createCanvas(target: HTMLElement): void {
    if (target instanceof HTMLCanvasElement) {
      if (!target.isConnected) document.body.append(target);
      this.canvas = target;
    } else {
      this.canvas = document.createElement("canvas");
      this.container.append(this.canvas);
    }
    this.ctx = this.canvas.getContext("2d");
    this.updateSize();
  }

  // The tick seen here is the one accumulated up to the previous rendered frame.
  private initTrace(): void {
    if (this.waitStopRaf) return;
    const { delay, mouse } = this.opts;
    const due = this.raf.tick > randomIntInclusive(delay.min, delay.max, this.env.random);
    const pointerWants = this.mouse.active && mouse.max > this.traces.length;
    if (due || pointerWants) {
      this.createTrace();
      this.raf.tick = 0;
    }
  }

  private createTrace(): void {
    const { hue, rocketsPoint, boundaries, traceLength, traceSpeed, acceleration, mouse } = this.opts;
    const random = this.env.random;
    const pointer = this.mouse;
    const x = (this.width * randomIntInclusive(rocketsPoint.min, rocketsPoint.max, random)) / 100;
    const y = this.height;
    const aimX = pointer.active || (mouse.move && pointer.x !== undefined && pointer.x !== 0);
    const dx =
      aimX && pointer.x !== undefined
        ? pointer.x
        : randomIntInclusive(boundaries.x, boundaries.width - boundaries.x * 2, random);
    const aimY = pointer.active || (mouse.move && pointer.y !== undefined && pointer.y !== 0);
    const dy =
      aimY && pointer.y !== undefined ? pointer.y : randomIntInclusive(boundaries.y, boundaries.height * 0.5, random);
    this.traces.push(
      new RocketTrace({
        x,
        y,
        dx,
        dy,
        hue: randomIntInclusive(hue.min, hue.max, random),
        speed: traceSpeed,
        acceleration,
        traceLength: absFloor(traceLength),
        random,
      }),
    );
  }

  // Walked backwards so that a rocket can be removed during the walk.
  private drawTrace(ctx: CanvasRenderingContext2D): void {
    for (let i = this.traces.length - 1; i >= 0; i--) {
      const trace = this.traces[i]!;
      trace.draw(ctx);
      this.inkLine(trace.coordinates, trace.x, trace.y, ctx.lineWidth);
      trace.update((x, y, hue) => {
        this.initExplosion(x, y, hue);
        this.sound.play();
        this.traces.splice(i, 1);
      });
    }
  }

  private initExplosion(x: number, y: number, hue: number): void {
    const { particles, explosion, friction, gravity, flickering, lineWidth, brightness, decay } = this.opts;
    const count = absFloor(particles);
    const trailLength = absFloor(explosion);
    for (let i = 0; i < count; i++) {
      this.explosions.push(
        new SparkParticle({
          x,
          y,
          hue,
          friction,
          gravity,
          flickering,
          lineWidth: lineWidth.explosion,
          brightness,
          decay,
          trailLength,
          random: this.env.random,
        }),
      );
    }
  }

  private drawExplosion(ctx: CanvasRenderingContext2D): void {
    for (let i = this.explosions.length - 1; i >= 0; i--) {
      const spark = this.explosions[i]!;
      spark.draw(ctx);
      this.inkLine(spark.coordinates, spark.x, spark.y, ctx.lineWidth);
      spark.update(() => this.explosions.splice(i, 1));
    }
  }

  /** Notes the segment a rocket or spark has just drawn (from its trail's end to where it is). */
  private inkLine(trail: Point[], x: number, y: number, width: number): void {
    const [fromX, fromY] = trailStart(trail, x, y);
    this.inked.addLine(fromX, fromY, x, y, width);
  }
}
