// The game's windows as the X server shows them: found by the process the
// program was started as (the windows name it as their owner), their
// titles and pixels, and closed as a window manager's close button does.
import { execFile } from "node:child_process";
import { join } from "node:path";
import { promisify } from "node:util";
import { sleep } from "../support/sleep";
import { root } from "./game";
import { title, type Started } from "./program";
import { parsePpm, showsDealtTableau, waitForScreen, type Shot } from "./windowPixels";

const run = promisify(execFile);

/** Sends WM_DELETE_WINDOW, as a window manager's close button does (built with the host's tests). */
export const closeWindow =
  process.env.SOLITAIRE_CLOSE_WINDOW_BINARY ?? join(root, "build/host/tests/shell_gtk/x11-close-window");

/** The visible windows of process `pid` whose title matches `name`, on `display` (the suite's own unless named). */
export async function windowsOf(pid: number, name = ".", display?: string): Promise<string[]> {
  const env = display === undefined ? process.env : { ...process.env, DISPLAY: display };
  return run("xdotool", ["search", "--all", "--onlyvisible", "--pid", String(pid), "--name", name], { env }).then(
    ({ stdout }) => stdout.trim().split("\n").filter((id) => id !== ""),
    () => [],
  );
}

/** The X window of process `pid` titled like the game, once it is mapped. */
export async function gameWindow(game: Pick<Started, "pid" | "stderr" | "ended">, timeout = 15_000, display?: string): Promise<string> {
  const deadline = Date.now() + timeout;
  for (;;) {
    const [found] = await windowsOf(game.pid, `^${title}$`, display);
    if (found !== undefined) return found;
    if (game.ended()) throw new Error(`the game ended before its window appeared; stderr: ${game.stderr()}`);
    if (Date.now() > deadline) throw new Error(`no window "${title}" appeared; stderr: ${game.stderr()}`);
    await sleep(100);
  }
}

/** A visible window of the game's process other than `gameWindowId`, once there is one. */
export async function noticeWindow(game: Pick<Started, "pid">, gameWindowId: string, timeout = 10_000): Promise<string> {
  for (const deadline = Date.now() + timeout; Date.now() < deadline; ) {
    const other = (await windowsOf(game.pid)).find((id) => id !== gameWindowId);
    if (other !== undefined) return other;
    await sleep(100);
  }
  throw new Error("no window besides the game's appeared");
}

export async function windowTitle(window: string): Promise<string> {
  return (await run("xdotool", ["getwindowname", window])).stdout.trim();
}

/** The window's pixels as RGB rows, from the screen of `display` (the suite's own unless named). */
export async function windowPixels(window: string, display?: string): Promise<Shot> {
  const { stdout } = await run("import", ["-window", window, "-depth", "8", "ppm:-"], {
    encoding: "buffer",
    maxBuffer: 16 * 1024 * 1024,
    env: display === undefined ? process.env : { ...process.env, DISPLAY: display },
  });
  return parsePpm(stdout);
}

export function waitForDealtBoard(window: string, timeout = 20_000, display?: string): Promise<void> {
  return waitForScreen(() => windowPixels(window, display), "a dealt board", showsDealtTableau, timeout);
}
