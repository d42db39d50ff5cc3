// Ending a helper process that a test or benchmark started.
import type { ChildProcess } from "node:child_process";

/** Sends SIGTERM (unless it has already ended) and resolves once it has exited. */
export function stopProcess(child: ChildProcess): Promise<void> {
  return new Promise((done) => {
    if (child.exitCode !== null || child.signalCode !== null) return done();
    child.once("exit", () => done());
    child.kill("SIGTERM");
  });
}
