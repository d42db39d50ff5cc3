// Display servers that the tests and benchmarks start for themselves, so that
// they run the same on a desktop, over ssh and in CI: a virtual X server, and
// a headless Wayland compositor.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { stopProcess } from "./processes";
import { sleep } from "./sleep";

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

export interface Weston {
  /** What a client needs to reach this compositor and no other display: its runtime dir and socket, and no X display. */
  clientEnvironment(base?: NodeJS.ProcessEnv): NodeJS.ProcessEnv;
  /** The compositor, with pipes to its standard input and output for the modules loaded into it. */
  process: ChildProcess;
  /** Its log so far (standard error). */
  log(): string;
  stop(): Promise<void>;
}

/**
 * Starts a headless Weston of its own (runtime dir, socket; no configuration
 * file read) that draws with pixman, so that its screenshots hold what it
 * composited, and resolves once its socket is there. `--debug` lets any
 * client take a screenshot; `modules` are loaded besides the desktop shell.
 */
export async function startWeston(
  modules: readonly string[] = [],
  output: { width: number; height: number } = { width: 1280, height: 1024 },
): Promise<Weston> {
  const runtimeDir = mkdtempSync(join(tmpdir(), "weston-"));
  const socket = "wayland-test";
  const environment: NodeJS.ProcessEnv = { ...process.env, XDG_RUNTIME_DIR: runtimeDir };
  delete environment.DISPLAY;
  delete environment.WAYLAND_DISPLAY;
  const args = ["--backend=headless-backend.so", "--use-pixman", `--socket=${socket}`];
  args.push(`--width=${output.width}`, `--height=${output.height}`);
  // --idle-time=0: no screen blanking or locking however long a test takes.
  args.push("--no-config", "--idle-time=0", "--debug");
  if (modules.length > 0) args.push(`--modules=${modules.join(",")}`);
  const compositor = spawn("weston", args, { env: environment, stdio: ["pipe", "pipe", "pipe"] });
  let log = "";
  let ended = false;
  compositor.stderr!.on("data", (chunk: Buffer) => (log += chunk.toString()));
  const exited = new Promise<void>((done) => {
    compositor.once("exit", () => done());
    compositor.once("error", (error) => {
      log += `cannot start weston: ${error.message}`;
      done();
    });
  }).then(() => void (ended = true));
  const stop = async () => {
    if (!ended) compositor.kill("SIGTERM");
    await exited;
    rmSync(runtimeDir, { recursive: true, force: true });
  };
  for (const deadline = Date.now() + 20_000; !existsSync(join(runtimeDir, socket)); await sleep(50)) {
    if (ended || Date.now() > deadline) {
      await stop();
      throw new Error(`weston did not start: ${log}`);
    }
  }
  return {
    clientEnvironment: (base = process.env) => {
      const env: NodeJS.ProcessEnv = { ...base, XDG_RUNTIME_DIR: runtimeDir, WAYLAND_DISPLAY: socket };
      delete env.DISPLAY;
      return env;
    },
    process: compositor,
    log: () => log,
    stop,
  };
}
