import { describe, expect, test } from "vitest";
import { RocketTrace } from "./rocketTrace";
import { pointDistance } from "./utils";

function flyToArrival(rocket: RocketTrace, maxSteps = 1000) {
  const positions: [number, number][] = [];
  for (let step = 1; step <= maxSteps; step++) {
    let arrival: [number, number, number] | undefined;
    rocket.update((x, y, hue) => (arrival = [x, y, hue]));
    positions.push([rocket.x, rocket.y]);
    if (arrival) return { step, arrival, positions };
  }
  throw new Error("the rocket never arrived");
}

describe("RocketTrace", () => {
  test.each([
    // 400 px straight up: 21 moves cover about 375 px, the 22nd would pass the target.
    { name: "straight up", dx: 500, dy: 400, steps: 22 },
    { name: "up and left", dx: 50, dy: 50, steps: undefined },
    { name: "up and right, odd distance", dx: 913, dy: 377, steps: undefined },
    { name: "target at the launch point", dx: 500, dy: 800, steps: 1 },
  ])("$name: bursts exactly at the target, never past it", ({ dx, dy, steps }) => {
    const rocket = new RocketTrace({
      x: 500, y: 800, dx, dy, hue: 210, speed: 10, acceleration: 1.05, traceLength: 3, random: () => 0,
    });
    const flight = flyToArrival(rocket);
    expect(flight.arrival).toEqual([dx, dy, 210]);
    if (steps !== undefined) expect(flight.step).toBe(steps);
    const total = pointDistance(500, 800, dx, dy);
    for (const [x, y] of flight.positions) {
      expect(pointDistance(500, 800, x, y)).toBeLessThanOrEqual(total);
    }
  });

  test("the first move is 10.5 px and the trail keeps its length, newest first", () => {
    const rocket = new RocketTrace({
      x: 500, y: 800, dx: 500, dy: 400, hue: 0, speed: 10, acceleration: 1.05, traceLength: 3, random: () => 0,
    });
    expect(rocket.coordinates).toEqual([[500, 800], [500, 800], [500, 800]]);
    rocket.update(() => {});
    rocket.update(() => {});
    expect(rocket.y).toBeCloseTo(800 - 10.5 - 11.025, 9);
    expect(rocket.coordinates).toHaveLength(3);
    expect(rocket.coordinates[0]![1]).toBeCloseTo(789.5, 9);
    expect(rocket.coordinates[2]).toEqual([500, 800]);
  });
});
