// The shipped program on a Wayland desktop, as most Linux players run it: a
// headless Weston of its own, GDK_BACKEND=wayland and no X display to fall
// back to. Weston's own screenshots show what it composited, and a module
// loaded into it (built with the host's tests) lists its windows and closes
// one with xdg_toplevel.close, the request a compositor sends when the player
// closes a window from a dock, a window list or a server-side title bar.
import { execFile } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { promisify } from "node:util";
import { expect, test } from "vitest";
import { startWeston, type Weston } from "../support/displays";
import { sleep } from "../support/sleep";
import { root } from "./game";
import { descendants } from "./processes";
import { kill, start, title, within, type Started } from "./program";
import { parsePpm, showsDealtTableau, waitForScreen, type Shot } from "./windowPixels";

const run = promisify(execFile);
const windowControl =
  process.env.SOLITAIRE_WESTON_CONTROL ?? join(root, "build/host/tests/shell_gtk/weston-window-control.so");
// Docks and overviews find a window's icon and name through the desktop entry named like its app id.
const desktopEntry = readdirSync(join(root, "host/packaging")).find((name) => name.endsWith(".desktop.in"));

/** On Wayland GTK draws the window's title bar itself, above the page. */
const titleBarHeight = 37;
/** Weston's desktop shell keeps a panel along the top of the output. */
const westonPanelHeight = 32;

interface Toplevel {
  pid: number;
  /** Its frame on the screen, title bar included, shadows not. */
  x: number;
  y: number;
  width: number;
  height: number;
  appId: string;
  title: string;
}

/** Talks to the window-control module over the compositor's standard input and output. */
class Windows {
  private readonly lines: string[] = [];
  private wake = () => {};
  private closed = false;

  constructor(private readonly weston: Weston) {
    const input = createInterface({ input: weston.process.stdout! });
    input.on("line", (line) => {
      this.lines.push(line);
      this.wake();
    });
    input.on("close", () => {
      this.closed = true;
      this.wake();
    });
  }

  /** Sends `command` and returns the lines of its answer, up to the one `last` accepts. */
  private async ask(command: string, last: (line: string) => boolean): Promise<string[]> {
    this.lines.length = 0;
    this.weston.process.stdin!.write(`${command}\n`);
    const answer: string[] = [];
    for (;;) {
      while (this.lines.length === 0) {
        if (this.closed) throw new Error(`weston ended while asked "${command}"; its log: ${this.weston.log()}`);
        await new Promise<void>((done) => (this.wake = done));
      }
      const line = this.lines.shift()!;
      answer.push(line);
      if (last(line)) return answer;
    }
  }

  async list(): Promise<Toplevel[]> {
    const answer = await this.ask("list", (line) => line === "end");
    return answer.flatMap((line) => {
      const match = /^toplevel (\d+) (-?\d+) (-?\d+) (\d+) (\d+) (\S+) (.*)$/.exec(line);
      if (match === null) return [];
      const [pid, x, y, width, height] = match.slice(1, 6).map(Number) as [number, number, number, number, number];
      return [{ pid, x, y, width, height, appId: match[6]!, title: match[7]! }];
    });
  }

  /** Asks the windows of client `pid` to close; how many there were. */
  async close(pid: number): Promise<number> {
    const answer = await this.ask(`close ${pid}`, (line) => line.startsWith("closed "));
    return Number(answer.at(-1)!.slice("closed ".length));
  }
}

/** The game's window, once it is mapped. */
async function gameWindow(windows: Windows, game: Started, timeout = 45_000): Promise<Toplevel> {
  for (const deadline = Date.now() + timeout; ; await sleep(100)) {
    // The compositor knows the client by its socket: the game's own process, a child of the one started.
    const program = new Set([game.pid, ...descendants(game.pid).map((proc) => proc.pid)]);
    const found = (await windows.list()).find((window) => program.has(window.pid) && window.title === title);
    if (found !== undefined) return found;
    if (game.ended()) throw new Error(`the game ended before its window appeared; stderr: ${game.stderr()}`);
    if (Date.now() > deadline) throw new Error(`no window "${title}" appeared; stderr: ${game.stderr()}`);
  }
}

/**
 * The page as Weston composited it, through Weston's own screenshot client.
 * Without the title bar: near-white from edge to edge, it would read as one
 * more row of cards.
 */
async function windowPixels(weston: Weston, window: Toplevel): Promise<Shot> {
  const pageHeight = window.height - titleBarHeight;
  const dir = mkdtempSync(join(tmpdir(), "weston-shot-"));
  try {
    // It writes wayland-screenshot-<time>.png into its working directory.
    await run("weston-screenshooter", [], { cwd: dir, env: weston.clientEnvironment() });
    const [png] = readdirSync(dir);
    if (png === undefined) throw new Error("weston-screenshooter wrote no file");
    const crop = `${window.width}x${pageHeight}+${window.x}+${window.y + window.height - pageHeight}`;
    const { stdout } = await run("convert", [join(dir, png), "-crop", crop, "+repage", "-depth", "8", "ppm:-"], {
      encoding: "buffer",
      maxBuffer: 16 * 1024 * 1024,
    });
    return parsePpm(stdout);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/**
 * Where the window fits, its page is 800 × 850 as on X11. On a smaller output
 * it is made smaller in proportion until it fits below the room kept for a
 * panel (44 pixels): on 1366 × 768, 724 - 37 pixels of title bar leave 687,
 * so 40 steps of 16 × 17.
 */
const outputs = [
  { width: 1280, height: 1024, page: { width: 800, height: 850 } },
  { width: 1366, height: 768, page: { width: 640, height: 680 } },
];

test.each(outputs)(
  "on Wayland ($width × $height): the whole window, a dealt board, the desktop entry's app id, and the compositor's close ends it with status 0",
  { timeout: 180_000 },
  async (output) => {
    expect(existsSync(windowControl), `${windowControl} is built`).toBe(true);
    expect(desktopEntry, "the desktop entry in host/packaging").toBeDefined();
    const weston = await startWeston([windowControl], output);
    const windows = new Windows(weston);
    const game = start({ ...weston.clientEnvironment(), GDK_BACKEND: "wayland" });
    try {
      const window = await gameWindow(windows, game);
      expect(window.appId).toBe(desktopEntry!.slice(0, -".desktop.in".length));
      expect({ width: window.width, height: window.height - titleBarHeight }).toEqual(output.page);
      // Below Weston's own panel. Where the window lands is Weston's choice:
      // it places the surface with GTK's shadows, which can push the frame a
      // few pixels past the bottom on a screen this small.
      expect(window.width).toBeLessThanOrEqual(output.width);
      expect(window.height).toBeLessThanOrEqual(output.height - westonPanelHeight);
      await waitForScreen(() => windowPixels(weston, window), "a dealt board", showsDealtTableau, 60_000);

      expect(await windows.close(window.pid)).toBe(1);
      const ended = await within(20_000, "exit after close", game.exited);
      expect(ended, `stderr: ${game.stderr()}`).toEqual({ code: 0, signal: null });
    } finally {
      kill(game);
      await weston.stop();
    }
  },
);
