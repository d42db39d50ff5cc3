// One rocket: rises in a straight line, speeding up, and bursts at its target.
import { hslaColor } from "./color";
import { createTrail, advanceTrail, strokeFromTrail, type Point } from "./trail";
import { pointDistance, randomIntInclusive, type RandomSource } from "./utils";

export interface RocketSetup {
  x: number;
  y: number;
  dx: number;
  dy: number;
  hue: number;
  speed: number;
  acceleration: number;
  traceLength: number;
  random: RandomSource;
}

export type ArrivalAction = (x: number, y: number, hue: number) => void;

export class RocketTrace {
  x: number;
  y: number;
  readonly sx: number;
  readonly sy: number;
  readonly dx: number;
  readonly dy: number;
  readonly hue: number;
  speed: number;
  readonly acceleration: number;
  readonly totalDistance: number;
  currentDistance = 0;
  readonly angle: number;
  readonly brightness: number;
  readonly coordinates: Point[];

  constructor(setup: RocketSetup) {
    this.x = this.sx = setup.x;
    this.y = this.sy = setup.y;
    this.dx = setup.dx;
    this.dy = setup.dy;
    this.hue = setup.hue;
    this.speed = setup.speed;
    this.acceleration = setup.acceleration;
    this.totalDistance = pointDistance(this.sx, this.sy, this.dx, this.dy);
    this.angle = Math.atan2(this.dy - this.sy, this.dx - this.sx);
    this.brightness = randomIntInclusive(50, 70, setup.random);
    this.coordinates = createTrail(this.x, this.y, setup.traceLength);
  }

  /**
   * One step. The arrival test looks at where the move would end, so the
   * burst happens at the target itself and never past it.
   */
  update(onArrive: ArrivalAction): void {
    advanceTrail(this.coordinates, this.x, this.y);
    this.speed *= this.acceleration;
    const vx = Math.cos(this.angle) * this.speed;
    const vy = Math.sin(this.angle) * this.speed;
    this.currentDistance = pointDistance(this.sx, this.sy, this.x + vx, this.y + vy);
    if (this.currentDistance >= this.totalDistance) {
      onArrive(this.dx, this.dy, this.hue);
    } else {
      this.x += vx;
      this.y += vy;
    }
  }

  /** Uses the frame's line width, cap and join as already set on the context. */
  draw(ctx: CanvasRenderingContext2D): void {
    strokeFromTrail(ctx, this.coordinates, this.x, this.y, hslaColor(this.hue, this.brightness));
  }
}
