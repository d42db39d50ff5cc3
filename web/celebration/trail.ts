// A fixed-length list of past positions, newest first. Each object draws
// one segment per frame, from its oldest stored position to where it is now,
// so a trail costs the same to draw however long it is.

export type Point = [x: number, y: number];

export function createTrail(x: number, y: number, length: number): Point[] {
  return Array.from({ length }, (): Point => [x, y]);
}

/** Drops the oldest position and records the current one as the newest. */
export function advanceTrail(trail: Point[], x: number, y: number): void {
  if (trail.length === 0) return;
  trail.pop();
  trail.unshift([x, y]);
}

/** Where this frame's segment starts: the oldest stored position, or (x, y) for an empty trail. */
export function trailStart(trail: Point[], x: number, y: number): Point {
  return trail[trail.length - 1] ?? [x, y];
}

export function strokeFromTrail(
  ctx: CanvasRenderingContext2D,
  trail: Point[],
  x: number,
  y: number,
  color: string,
): void {
  const [fromX, fromY] = trailStart(trail, x, y);
  ctx.beginPath();
  ctx.moveTo(fromX, fromY);
  ctx.lineTo(x, y);
  ctx.strokeStyle = color;
  ctx.stroke();
}
