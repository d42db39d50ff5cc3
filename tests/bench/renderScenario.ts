// Runs in the browser page of the render benchmark: one fireworks engine on a
// window-sized canvas, its frame loop held still, and `render` timed on a
// fixed scene of 10 rockets in flight and 500 sparks.
import { FireworksEngine } from "../../web/celebration/fireworksEngine";
import { RocketTrace } from "../../web/celebration/rocketTrace";
import { SparkParticle } from "../../web/celebration/sparkParticle";
import { seeded } from "../support/seeded.mjs";

export interface RenderTimings {
  iterations: number;
  /** Mean time of one render call, in ms. */
  renderMs: number;
  renderMedianMs: number;
  /** Mean time of one render until the canvas has painted what it queued, in ms. */
  paintedMs: number;
  paintedMedianMs: number;
}

const mean = (values: number[]) => values.reduce((sum, value) => sum + value, 0) / values.length;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
}


export function measureRender(container: HTMLElement, iterations: number): RenderTimings {
  const random = seeded(7);
  const engine = new FireworksEngine(container, {}, { random });
  engine.start();
  // Only the benchmark renders: no animation frames, no resizes.
  engine.raf.unmount();
  engine.resize.unmount();
  const { width, height } = engine;
  const options = engine.currentOptions;

  // Rockets well short of their targets and sparks young enough that one
  // render neither bursts nor removes anything: the scene stays 10 + 500.
  const fillScene = () => {
    engine.traces.length = 0;
    engine.explosions.length = 0;
    engine.raf.tick = 0;
    for (let i = 0; i < 10; i++) {
      const rocket = new RocketTrace({
        x: width / 2,
        y: height,
        dx: 60 + i * ((width - 120) / 9),
        dy: 50 + (i % 4) * 40,
        hue: i * 36,
        speed: options.traceSpeed,
        acceleration: options.acceleration,
        traceLength: options.traceLength,
        random,
      });
      for (let step = 0; step < 4 + i; step++) rocket.update(() => {});
      engine.traces.push(rocket);
    }
    for (let burst = 0; burst < 10; burst++) {
      const x = 80 + burst * ((width - 160) / 9);
      const y = 80 + (burst % 3) * 90;
      for (let i = 0; i < 50; i++) {
        const spark = new SparkParticle({
          x,
          y,
          hue: burst * 36,
          friction: options.friction,
          gravity: options.gravity,
          flickering: options.flickering,
          lineWidth: options.lineWidth.explosion,
          brightness: options.brightness,
          decay: options.decay,
          trailLength: options.explosion,
          random,
        });
        for (let step = 0; step < 6 + (burst % 5); step++) spark.update(() => {});
        engine.explosions.push(spark);
      }
    }
  };

  const ctx = engine.ctx;
  if (!ctx) throw new Error("no 2D context");

  // The canvas records drawing and rasterises it later; reading one pixel
  // makes it draw now, so the second figure includes the painting itself.
  const renderTimes: number[] = [];
  const paintedTimes: number[] = [];
  for (let i = -20; i < iterations; i++) {
    fillScene();
    const start = performance.now();
    engine.render();
    const rendered = performance.now();
    ctx.getImageData(0, 0, 1, 1);
    const painted = performance.now();
    if (i < 0) continue; // warm-up
    renderTimes.push(rendered - start);
    paintedTimes.push(painted - start);
  }
  if (engine.traces.length !== 10 || engine.explosions.length !== 500) {
    throw new Error(`scene changed during render: ${engine.traces.length} rockets, ${engine.explosions.length} sparks`);
  }
  engine.stop(true);
  return {
    iterations,
    renderMs: mean(renderTimes),
    renderMedianMs: median(renderTimes),
    paintedMs: mean(paintedTimes),
    paintedMedianMs: median(paintedTimes),
  };
}
