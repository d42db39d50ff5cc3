// A small W3C WebDriver client for WebKitWebDriver: JSON over HTTP, just the
// commands the tests use (sessions, scripts, pointer actions, screenshots).
import { spawn, type ChildProcess } from "node:child_process";
import { freePort } from "../e2e/harness";
import { stopProcess } from "../support/processes";

/** An error answer of the driver: its error code and message. */
export class WebDriverError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(`${code}: ${message}`);
  }
}

export interface Driver {
  url: string;
  pid: number;
  /** What the driver and the browsers it started wrote to stderr. */
  log(): string;
  stop(): Promise<void>;
}


async function call<T>(method: string, url: string, body?: unknown): Promise<T> {
  const response = await fetch(url, {
    method,
    headers: body === undefined ? {} : { "Content-Type": "application/json; charset=utf-8" },
    body: body === undefined ? null : JSON.stringify(body),
  });
  const text = await response.text();
  let answer: { value?: unknown };
  try {
    answer = JSON.parse(text) as { value?: unknown };
  } catch {
    throw new Error(`${method} ${url}: HTTP ${response.status}, not JSON: ${text.slice(0, 200)}`);
  }
  const value = answer.value as { error?: string; message?: string } | null;
  if (!response.ok || (value !== null && typeof value === "object" && typeof value.error === "string")) {
    throw new WebDriverError(value?.error ?? `HTTP ${response.status}`, value?.message ?? text.slice(0, 200));
  }
  return answer.value as T;
}

/**
 * Starts WebKitWebDriver on a free port and waits until it is ready. The
 * browsers it starts inherit `env`.
 */
export async function startDriver(binary = "WebKitWebDriver", env: NodeJS.ProcessEnv = process.env): Promise<Driver> {
  const port = await freePort();
  const child: ChildProcess = spawn(binary, [`--port=${port}`], { env, stdio: ["ignore", "ignore", "pipe"] });
  let log = "";
  child.stderr?.on("data", (chunk: Buffer) => (log += chunk.toString()));
  let spawnError: Error | undefined;
  child.once("error", (error) => (spawnError = error));
  const url = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 10_000;
  for (;;) {
    if (spawnError !== undefined) throw new Error(`cannot start ${binary} (package webkit2gtk-driver): ${spawnError.message}`);
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}: ${log}`);
    try {
      const status = await call<{ ready: boolean }>("GET", `${url}/status`);
      if (status.ready) break;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) throw new Error(`WebKitWebDriver did not answer on ${url}`);
    await new Promise((r) => setTimeout(r, 50));
  }
  return {
    url,
    pid: child.pid as number,
    log: () => log,
    stop: () => stopProcess(child),
  };
}

/** One step of a pointer action sequence, in viewport CSS pixels. */
export type PointerStep =
  | { type: "pointerMove"; x: number; y: number; duration?: number }
  | { type: "pointerDown"; button?: number }
  | { type: "pointerUp"; button?: number }
  | { type: "pause"; duration: number };

export class Session {
  private constructor(
    private readonly base: string,
    readonly id: string,
    readonly capabilities: Record<string, unknown>,
  ) {}

  /** A new session whose browser is `binary` started with `args`. */
  static async create(driver: Driver, binary: string, args: string[] = []): Promise<Session> {
    const answer = await call<{ sessionId: string; capabilities: Record<string, unknown> }>(
      "POST",
      `${driver.url}/session`,
      { capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args } } } },
    );
    return new Session(`${driver.url}/session/${answer.sessionId}`, answer.sessionId, answer.capabilities);
  }

  private command<T>(method: string, path: string, body?: unknown): Promise<T> {
    return call<T>(method, `${this.base}${path}`, body);
  }

  currentUrl(): Promise<string> {
    return this.command("GET", "/url");
  }

  navigate(url: string): Promise<null> {
    return this.command("POST", "/url", { url });
  }

  /** Runs `body` as a function body in the page; `arguments` holds `args`. */
  execute<T>(body: string, ...args: unknown[]): Promise<T> {
    return this.command("POST", "/execute/sync", { script: body, args });
  }

  /** Like execute, with the completion callback as the last argument. */
  executeAsync<T>(body: string, ...args: unknown[]): Promise<T> {
    return this.command("POST", "/execute/async", { script: body, args });
  }

  /**
   * Real pointer input: one mouse, the steps in order. Unless `release` is
   * false the driver then lets go of everything still pressed; a button held
   * across calls stays down until a later pointerUp.
   */
  async pointer(steps: PointerStep[], { release = true } = {}): Promise<void> {
    const actions = steps.map((step) =>
      step.type === "pointerMove"
        ? { duration: 0, ...step, origin: "viewport", x: Math.round(step.x), y: Math.round(step.y) }
        : step.type === "pause"
          ? step
          : { button: 0, ...step },
    );
    await this.command("POST", "/actions", {
      actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }],
    });
    if (release) await this.command("DELETE", "/actions");
  }

  /** The viewport as a PNG. */
  async screenshot(): Promise<Buffer> {
    return Buffer.from(await this.command<string>("GET", "/screenshot"), "base64");
  }

  async delete(): Promise<void> {
    await this.command("DELETE", "");
  }
}
