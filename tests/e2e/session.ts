// The server and browser that a browser test file shares between its tests.
import type { Browser } from "playwright-core";
import { afterAll, beforeAll } from "vitest";
import { launchBrowser, startServer, type Server } from "./harness";

export interface BrowserSession {
  readonly server: Server;
  readonly browser: Browser;
}

// One server and one browser for a whole test file, started before its first
// test and stopped after its last.
export function useBrowserSession(): BrowserSession {
  const session = {} as { server: Server; browser: Browser };
  beforeAll(async () => {
    session.server = await startServer();
    session.browser = await launchBrowser();
  });
  afterAll(async () => {
    await session.browser?.close();
    await session.server?.stop();
  });
  return session;
}
