// Global set-up of the WebKit suite: a virtual X server of its own on a free
// display. The test workers start after this and inherit DISPLAY.
import { startXvfb, type XServer } from "../support/displays";

let server: XServer | undefined;

export async function setup(): Promise<void> {
  server = await startXvfb();
  process.env.DISPLAY = server.display;
  delete process.env.WAYLAND_DISPLAY;
}

export async function teardown(): Promise<void> {
  await server?.stop();
}
