// What the page cannot make the game's window do, in the real window: open
// the web engine's own context menu (its Reload would throw the game away)
// or write a file through a download. A right press stays the page's own.
import { execFile } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { drawsWith, tableauPosition } from "../e2e/boardDeals";
import { automationProcess, column, Game } from "./game";
import { settled } from "./quiet";
import { startDriver, type Driver } from "./webdriver";

const run = promisify(execFile);

/** The pop-up menus that process `pid` has on the screen. */
async function menusOf(pid: number): Promise<string[]> {
  const { stdout } = await run("xdotool", ["search", "--all", "--onlyvisible", "--pid", String(pid), "--name", ""]).catch(() => ({ stdout: "" }));
  const menus = [];
  for (const id of stdout.split("\n").filter((line) => line !== "")) {
    const type = await run("xprop", ["-id", id, "_NET_WM_WINDOW_TYPE"]).then(({ stdout: text }) => text, () => "");
    if (/MENU/.test(type)) menus.push(id);
  }
  return menus;
}

/** Real X input on the game's window (coordinates in the window, which the page fills). */
function xdotool(...args: (string | number)[]): Promise<unknown> {
  return run("xdotool", args.map(String));
}

/** The game's own window. */
async function gameWindow(): Promise<string> {
  const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--pid", String(gamePid), "--name", "^solitaire by tarnwick$"]);
  return stdout.trim().split("\n")[0] as string;
}

/** Every file below `dir`, as paths relative to it. */
function filesBelow(dir: string): string[] {
  return readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath, entry.name).slice(dir.length + 1));
}

// A private home for the game, so that a download that got through would land
// here (the desktop's download folder, and the home folder WebKit falls back
// to) and not in the tester's.
const home = mkdtempSync(join(tmpdir(), "solitaire-home-"));
const downloads = join(home, "Downloads");
mkdirSync(join(home, ".config"), { recursive: true });
mkdirSync(downloads);
writeFileSync(join(home, ".config", "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');

let driver: Driver;
let game: Game;
let gamePid: number;

beforeAll(async () => {
  driver = await startDriver("WebKitWebDriver", {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_DATA_HOME: join(home, ".local", "share"),
    XDG_CACHE_HOME: join(home, ".cache"),
  });
  // 8♥ on top of column 1 fits on 9♠ on top of column 0.
  game = await Game.open(driver, drawsWith({ [tableauPosition(0)]: "9♠", [tableauPosition(1)]: "8♥" }));
  gamePid = automationProcess(driver);
});

afterAll(async () => {
  await game?.close();
  await driver?.stop();
  rmSync(home, { recursive: true, force: true });
});

describe("the game's window", () => {
  test("a right press on the board opens no menu, and the page still takes it as the start of a drag", async () => {
    const window = await gameWindow();
    const from = await game.grabPoint("8♥");
    const to = await game.centre(column(0));
    const at = (f: number) => [Math.round(from.x + (to.x - from.x) * f), Math.round(from.y + (to.y - from.y) * f)];

    // The X server's own pointer and button, as a player's mouse gives them.
    await xdotool("mousemove", "--window", window, ...at(0), "mousedown", 3);
    for (const f of [0.25, 0.5, 0.75, 1]) await xdotool("mousemove", "--window", window, ...at(f));
    // The page has seen the press and the moves, so the window has been
    // asked for the menu that a right press brings; once the game has
    // settled, a menu it opened would be on the screen.
    await game.waitFor("the drag under way", (board) => board.dragLeftovers.includes("layer shown"));
    await settled([gamePid], "the game during the drag");
    expect(await menusOf(gamePid)).toEqual([]);

    await xdotool("mouseup", 3);
    const after = await game.waitFor("the drop", (board) => board.dragLeftovers.length === 0);
    expect(after.columns[0]).toEqual(["9♠", "8♥"]);
    expect(await menusOf(gamePid)).toEqual([]);
  });

  test("a download started by the page writes no file", async () => {
    const filesBefore = filesBelow(home);
    // The engine starts a download from a link only on the player's own
    // click: the page offers one over the board, and the X pointer clicks it.
    await game.session.execute(
      `const link = document.createElement("a");
       link.href = URL.createObjectURL(new Blob(["from a blob"], { type: "application/octet-stream" }));
       link.download = "probe.bin";
       link.id = "probe";
       link.style = "position: fixed; left: 0; top: 0; width: 200px; height: 200px; z-index: 99999; background: red";
       link.addEventListener("click", () => link.remove());
       document.body.append(link);`,
    );
    await xdotool("mousemove", "--window", await gameWindow(), 100, 100, "click", 1);
    await game.waitUntil("the click on the link", `return document.getElementById("probe") === null;`);
    // The game tells no one of a download it stopped; but one it let
    // through would be written by the time the game and its helpers have
    // nothing left to do.
    await settled([gamePid], "the game after the click");
    expect(filesBelow(downloads)).toEqual([]);
    expect(filesBelow(home).filter((file) => !filesBefore.includes(file) && /probe/.test(file))).toEqual([]);
    // The page is still there and still the game.
    expect((await game.board()).columns.flat()).toHaveLength(28);
  });
});
