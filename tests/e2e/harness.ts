// Shared set-up for browser tests: the development server over the real
// bundle, and a headless Chromium that can reach nothing but that server.
import { spawn, type ChildProcess } from "node:child_process";
import { createServer } from "node:net";
import { join, resolve } from "node:path";
import { chromium, type Browser } from "playwright-core";
import { stopProcess } from "../support/processes";

const root = resolve(import.meta.dirname, "../..");
export const serverBinary = join(root, "build/solitaire-serve");

export interface Server {
  url: string;
  stop(): Promise<void>;
}

export function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once("error", fail);
    probe.listen(0, "127.0.0.1", () => {
      const address = probe.address();
      const port = typeof address === "object" && address ? address.port : 0;
      probe.close(() => done(port));
    });
  });
}

async function waitForHttp(url: string, child: ChildProcess): Promise<void> {
  const deadline = Date.now() + 10_000;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`server exited with ${child.exitCode}`);
    try {
      await fetch(url);
      return;
    } catch {
      await new Promise((r) => setTimeout(r, 50));
    }
  }
  throw new Error(`server at ${url} did not answer`);
}

/**
 * The server of the pages under test: build/solitaire-serve, or, with
 * SOLITAIRE_E2E_SERVER=windows, solitaire.exe of the Windows build under
 * Wine answering every request through the stand-in runtime's relay
 * (tests/windows/relay.ts): the same tests then check the Windows program's
 * answers.
 */
export async function startServer(): Promise<Server> {
  if (process.env.SOLITAIRE_E2E_SERVER === "windows") {
    const { startWindowsServer } = await import("../windows/program");
    return startWindowsServer();
  }
  const port = await freePort();
  const child = spawn(serverBinary, [String(port)], { stdio: ["ignore", "ignore", "inherit"] });
  const url = `http://127.0.0.1:${port}`;
  await waitForHttp(`${url}/`, child);
  return {
    url,
    stop: () => stopProcess(child),
  };
}

// playwright gives every launch a fresh temporary profile of its own, which
// stands in for --user-data-dir (it refuses that flag in launch()).
export function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
}
