// Waiting out a fixed time, where a test or benchmark has nothing to watch for.

export function sleep(ms: number): Promise<void> {
  return new Promise((done) => setTimeout(done, ms));
}
