import { describe, expect, test } from "vitest";
import { SparkParticle } from "./sparkParticle";
import { RecordingContext, almostOne } from "./celebration.fixtures";

function spark(random: () => number) {
  return new SparkParticle({
    x: 300, y: 200, hue: 42, friction: 0.95, gravity: 1.5, flickering: 50,
    lineWidth: { min: 1, max: 3 }, brightness: { min: 50, max: 80 }, decay: { min: 0.015, max: 0.03 },
    trailLength: 5, random,
  });
}

describe("SparkParticle", () => {
  // The draw steers the decay: 0 gives the slowest fade, just below 1 the fastest.
  test.each([
    [0, 66],
    [0.5, 44],
    [almostOne, 33],
  ])("with every draw %d it is removed on step %d, drawn visible until then", (r, lastStep) => {
    const particle = spark(() => r);
    const ctx = new RecordingContext();
    let removedAt = 0;
    for (let step = 1; step <= 100 && removedAt === 0; step++) {
      particle.draw(ctx as unknown as CanvasRenderingContext2D);
      particle.update(() => (removedAt = step));
    }
    expect(removedAt).toBe(lastStep);
    const alphas = ctx.ops("strokeStyle").map(([style]) => Number(/, ([\d.e-]+)\)$/.exec(String(style))![1]));
    expect(alphas).toHaveLength(lastStep);
    expect(Math.min(...alphas)).toBeGreaterThan(0);
  });

  test("it slows by its friction and falls by its gravity", () => {
    // Draw 0 gives angle 0 (flying right) and speed 1.
    const particle = spark(() => 0);
    particle.update(() => {});
    particle.update(() => {});
    expect(particle.x).toBeCloseTo(300 + 0.95 + 0.9025, 9);
    expect(particle.y).toBeCloseTo(203, 9);
    expect(particle.coordinates[0]).toEqual([300.95, 201.5]);
  });
});
