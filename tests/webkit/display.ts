// Global set-up of the WebKit suite: a virtual X server of its own on a free
// display, so the suite runs the same on a desktop, over ssh and in CI. The
// test workers start after this and inherit DISPLAY.
import { spawn, type ChildProcess } from "node:child_process";

let server: ChildProcess | undefined;

export async function setup(): Promise<void> {
  // -displayfd: the server picks a free display and writes its number to fd 3.
  // -noreset: an X server resets when its last client leaves, and refuses
  // connections meanwhile; the lifecycle test leaves it without clients
  // between one start of the game and the next.
  server = spawn("Xvfb", ["-displayfd", "3", "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  let errors = "";
  server.stderr?.on("data", (chunk: Buffer) => (errors += chunk.toString()));
  const display = await new Promise<string>((done, fail) => {
    let text = "";
    const pipe = server?.stdio[3] as NodeJS.ReadableStream;
    pipe.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes("\n")) done(`:${text.trim()}`);
    });
    server?.once("exit", (code) => fail(new Error(`Xvfb exited with ${code}: ${errors}`)));
    server?.once("error", fail);
  });
  process.env.DISPLAY = display;
  delete process.env.WAYLAND_DISPLAY;
}

export async function teardown(): Promise<void> {
  if (server === undefined || server.exitCode !== null) return;
  const exited = new Promise((done) => server?.once("exit", done));
  server.kill("SIGTERM");
  await exited;
}
