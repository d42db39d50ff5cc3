// The shipped program, build/solitaire, started as a player's desktop starts
// it and watched from outside: its exit, its standard error.
import { spawn } from "node:child_process";
import { join } from "node:path";
import { root } from "./game";

export const gameBinary = process.env.SOLITAIRE_GAME_BINARY ?? join(root, "build/solitaire");
export const title = "solitaire by tarnwick";

export interface Started {
  pid: number;
  exited: Promise<{ code: number | null; signal: NodeJS.Signals | null }>;
  stderr: () => string;
  ended: () => boolean;
}

/** Starts `binary` (the shipped game unless a test build is named) with `args`. */
export function start(env: NodeJS.ProcessEnv = process.env, binary = gameBinary, args: string[] = []): Started {
  const child = spawn(binary, args, { env, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  let ended = false;
  child.stderr.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
  const exited = new Promise<{ code: number | null; signal: NodeJS.Signals | null }>((done) => {
    child.once("exit", (code, signal) => {
      ended = true;
      done({ code, signal });
    });
    // Not started at all (missing, not executable): say so in place of its stderr.
    child.once("error", (error) => {
      stderr += `cannot start ${binary}: ${error.message}`;
      ended = true;
      done({ code: null, signal: null });
    });
  });
  return { pid: child.pid as number, exited, stderr: () => stderr, ended: () => ended };
}

/** Ends the game outright, whether or not it is still running. */
export function kill(game: Pick<Started, "pid">): void {
  try {
    process.kill(game.pid, "SIGKILL");
  } catch {
    // already ended
  }
}

export async function within<T>(ms: number, what: string, promise: Promise<T>): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const timeout = new Promise<never>((_, fail) => (timer = setTimeout(() => fail(new Error(`${what}: no answer in ${ms} ms`)), ms)));
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}
