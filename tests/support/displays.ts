// Display servers that the tests and benchmarks start for themselves, so that
// they run the same on a desktop, over ssh and in CI.
import { spawn } from "node:child_process";
import { stopProcess } from "./processes";

export interface XServer {
  /** Its display name, ":N". */
  display: string;
  stop(): Promise<void>;
}

/**
 * Starts Xvfb on `display`, or on a free display it picks itself when none is
 * named, and resolves once it accepts connections.
 */
export async function startXvfb(display?: string): Promise<XServer> {
  // -displayfd: the server writes its display number to fd 3 once it accepts
  // connections. -noreset: an X server resets when its last client leaves,
  // and refuses connections meanwhile; tests and benchmarks leave it without
  // clients between one start of a program and the next.
  const args = ["-displayfd", "3", "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"];
  const server = spawn("Xvfb", display === undefined ? args : [display, ...args], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  let errors = "";
  server.stderr!.on("data", (chunk: Buffer) => (errors += chunk.toString()));
  let timer: NodeJS.Timeout | undefined;
  const number = await new Promise<string | undefined>((done) => {
    let text = "";
    (server.stdio[3] as NodeJS.ReadableStream).on("data", (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes("\n")) done(text.trim());
    });
    server.once("exit", () => done(undefined));
    server.once("error", (error) => {
      errors += error.message;
      done(undefined);
    });
    timer = setTimeout(() => done(undefined), 15_000);
  });
  clearTimeout(timer);
  if (number === undefined) {
    server.kill("SIGKILL");
    throw new Error(`Xvfb ${display ?? ""} did not start: ${errors}`);
  }
  return { display: `:${number}`, stop: () => stopProcess(server) };
}
