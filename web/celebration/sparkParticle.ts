// One spark of a burst: flies off, slows down, falls and fades.
import { hslaColor } from "./color";
import type { Range } from "./options";
import { createTrail, advanceTrail, strokeFromTrail, type Point } from "./trail";
import { randomBetween, randomIntInclusive, type RandomSource } from "./utils";

export interface SparkSetup {
  x: number;
  y: number;
  hue: number;
  friction: number;
  gravity: number;
  /** Percentage chance of flickering. */
  flickering: number;
  lineWidth: Range;
  brightness: Range;
  decay: Range;
  trailLength: number;
  random: RandomSource;
}

export class SparkParticle {
  x: number;
  y: number;
  readonly hue: number;
  readonly friction: number;
  readonly gravity: number;
  readonly flickering: boolean;
  readonly lineWidth: number;
  readonly angle: number;
  speed: number;
  readonly brightness: number;
  readonly decay: number;
  alpha = 1;
  readonly coordinates: Point[];
  private readonly random: RandomSource;

  constructor(setup: SparkSetup) {
    const random = setup.random;
    this.random = random;
    this.x = setup.x;
    this.y = setup.y;
    this.hue = setup.hue;
    this.friction = setup.friction;
    this.gravity = setup.gravity;
    this.flickering = randomIntInclusive(0, 100, random) <= setup.flickering;
    this.lineWidth = randomBetween(setup.lineWidth.min, setup.lineWidth.max, random);
    this.angle = randomBetween(0, Math.PI * 2, random);
    this.speed = randomIntInclusive(1, 10, random);
    this.brightness = randomIntInclusive(setup.brightness.min, setup.brightness.max, random);
    this.decay = randomBetween(setup.decay.min, setup.decay.max, random);
    this.coordinates = createTrail(this.x, this.y, setup.trailLength);
  }

  /**
   * One step. The spark is removed on the step that brings its alpha down to
   * its decay or below, so it is never drawn with an alpha of zero or less.
   */
  update(onRemove: () => void): void {
    advanceTrail(this.coordinates, this.x, this.y);
    this.speed *= this.friction;
    this.x += Math.cos(this.angle) * this.speed;
    this.y += Math.sin(this.angle) * this.speed + this.gravity;
    this.alpha -= this.decay;
    if (this.alpha <= this.decay) onRemove();
  }

  draw(ctx: CanvasRenderingContext2D): void {
    const lightness = this.flickering ? randomBetween(0, this.brightness, this.random) : this.brightness;
    ctx.lineWidth = this.lineWidth;
    strokeFromTrail(ctx, this.coordinates, this.x, this.y, hslaColor(this.hue, lightness, this.alpha));
  }
}
