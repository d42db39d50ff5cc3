// The game's own web view (WebKitGTK in the host's window) beside Chromium:
// the same states of the same pages, drawn at 800 × 850 at scale 1, must look
// the same by the measure of imageDifference.ts. Each state prints its
// differences; a failing state leaves its pictures in build/pixels
// (<state>-webkit.png, -chromium.png and -diff.png, the failing tiles
// outlined), and so does every state with SOLITAIRE_PIXELS_KEEP=1.
import { execFile } from "node:child_process";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { slotOf } from "../e2e/boardDeals";
import { closeBoard, dragCard, foundation, openBoard } from "../e2e/boardPage";
import { launchBrowser, startServer, type Server } from "../e2e/harness";
import { playAllButLast, winnableDeal as chromiumWinnableDeal } from "../e2e/winningPlay";
import { sleep } from "../support/sleep";
import { chosenDeal } from "./chosenDeal";
import { Game, root, type Point } from "./game";
import {
  compare,
  decodePng,
  differencePicture,
  encodePng,
  stripeContrast,
  tolerance,
  type Allowance,
  type Comparison,
  type Picture,
  type Rect,
} from "./imageDifference";
import { descendants } from "./processes";
import { startDriver, type Driver } from "./webdriver";
import { parsePpm } from "./windowPixels";
import { playToWin, winnableDeal } from "./winningDeal";

const run = promisify(execFile);
const pixelsDir = join(root, "build/pixels");

let driver: Driver;
let server: Server;
let browser: Browser;

beforeAll(async () => {
  mkdirSync(pixelsDir, { recursive: true });
  [driver, server, browser] = await Promise.all([startDriver(), startServer(), launchBrowser()]);
});

afterAll(async () => {
  await Promise.all([driver?.stop(), server?.stop(), browser?.close()]);
});

/** The two engines showing one page: the game under WebDriver and a Chromium page. */
interface Pair {
  game: Game;
  page: Page;
}

// Runs `body` (an async function body) in the page and returns its result.
async function inWebKit<T>(game: Game, body: string): Promise<T> {
  const answer = await game.session.executeAsync<{ value: T } | { error: string }>(
    `const done = arguments[arguments.length - 1];
     (async () => { ${body} })().then((value) => done({ value }), (error) => done({ error: String(error) }));`,
  );
  if ("error" in answer) throw new Error(`in WebKit: ${answer.error}`);
  return answer.value;
}

const inChromium = <T,>(page: Page, body: string): Promise<T> => page.evaluate(`(async () => { ${body} })()`) as Promise<T>;

// What both engines wait for before a picture: the fonts and images in, no
// transition running (the buttons' hover colours take 100 ms), and two
// frames drawn after that.
const settle = `
  await document.fonts.ready;
  await Promise.all([...document.images].map((image) => image.decode().catch(() => {})));
  const started = performance.now();
  while (document.getAnimations().some((a) => a.playState === "running") && performance.now() - started < 3000) {
    await new Promise((done) => setTimeout(done, 20));
  }
  for (let i = 0; i < 2; i++) await new Promise((done) => requestAnimationFrame(done));
`;

/** The X window of the game the driver started. */
async function gameWindow(): Promise<string> {
  // The driver's own child; the engine's helpers are the game's children.
  const game = descendants(driver.pid).find((proc) => !proc.name.startsWith("WebKit"));
  if (game === undefined) throw new Error("the driver runs no game");
  const { stdout } = await run("xdotool", ["search", "--all", "--onlyvisible", "--pid", String(game.pid), "--name", "."]);
  const window = stdout.trim().split("\n")[0];
  if (window === undefined || window === "") throw new Error("the game shows no window");
  return window;
}

/**
 * The game's window as the X server holds it: what the engine put on the
 * screen. (WebDriver's own screenshot never answered here.) Taken once the
 * picture has stayed the same for half a second: composited, the window
 * shows a frame or two in between for up to a quarter of a second after a
 * change, each of which two quick looks could take for the last.
 */
async function webkitShot(game: Game): Promise<Picture> {
  await inWebKit(game, settle);
  const window = await gameWindow();
  const deadline = Date.now() + 15_000;
  let last: Buffer | undefined;
  let since = Date.now();
  for (;;) {
    const { stdout } = await run("import", ["-window", window, "-depth", "8", "ppm:-"], {
      encoding: "buffer",
      maxBuffer: 16 * 1024 * 1024,
    });
    if (last === undefined || !stdout.equals(last)) since = Date.now();
    else if (Date.now() - since >= 500) {
      const shot = parsePpm(stdout);
      return { width: shot.width, height: shot.rgb.length / 3 / shot.width, rgb: shot.rgb };
    }
    if (Date.now() > deadline) throw new Error("the game's window kept changing");
    last = stdout;
    await sleep(100);
  }
}

async function chromiumShot(page: Page): Promise<Picture> {
  await inChromium(page, settle);
  return decodePng(await page.screenshot());
}

const rectsScript = (selector: string) => `
  return [...document.querySelectorAll(${JSON.stringify(selector)})].map((element) => {
    const box = element.getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height };
  });`;

/**
 * The boxes of the elements matching `selector`, each the smallest whole
 * pixels that hold it in both engines' layouts.
 */
async function boxes({ game, page }: Pair, selector: string): Promise<Rect[]> {
  const [webkit, chromium] = await Promise.all([
    inWebKit<Rect[]>(game, rectsScript(selector)),
    inChromium<Rect[]>(page, rectsScript(selector)),
  ]);
  if (webkit.length !== chromium.length) throw new Error(`${selector}: ${webkit.length} in WebKit, ${chromium.length} in Chromium`);
  return webkit.map((a, i) => {
    const b = chromium[i]!;
    const left = Math.floor(Math.min(a.left, b.left));
    const top = Math.floor(Math.min(a.top, b.top));
    const right = Math.ceil(Math.max(a.left + a.width, b.left + b.width));
    const bottom = Math.ceil(Math.max(a.top + a.height, b.top + b.height));
    return { left, top, width: right - left, height: bottom - top };
  });
}

const at = (tile: { left: number; top: number }) => `${tile.left},${tile.top}`;

/**
 * Compares one state's pictures and prints the differences; keeps the
 * pictures of a failing state (of every state with SOLITAIRE_PIXELS_KEEP=1)
 * in build/pixels, and removes those of an earlier run otherwise.
 */
function check(state: string, webkit: Picture, chromium: Picture, allowances: Allowance[] = []): Comparison {
  const comparison = compare(webkit, chromium, tolerance, allowances);
  const { mean, contrast } = comparison.worst;
  let region = "";
  const [closest] = [...comparison.regions].sort((a, b) => b.value / b.limit - a.value / a.limit);
  if (closest !== undefined) region = `, regions as a whole Δ ${closest.value.toFixed(1)} (threshold ${closest.limit}) at ${at(closest)}`;
  const failed = comparison.failing.length > 0 || comparison.failingRegions.length > 0;
  console.log(
    `${state}: mean Δ ${mean.value.toFixed(1)} (threshold ${tolerance.mean}) at ${at(mean)}, ` +
      `contrast Δ ${contrast.value.toFixed(1)} (threshold ${contrast.limit}) at ${at(contrast)}${region}: ` +
      (failed ? `${comparison.failing.length} tiles and ${comparison.failingRegions.length} regions over, pictures in ${pixelsDir}` : "same"),
  );
  const pictures = { webkit, chromium, diff: differencePicture(webkit, chromium, comparison) };
  for (const [name, image] of Object.entries(pictures)) {
    const file = join(pixelsDir, `${state}-${name}.png`);
    if (failed || process.env.SOLITAIRE_PIXELS_KEEP) writeFileSync(file, encodePng(image));
    else rmSync(file, { force: true });
  }
  return comparison;
}

/** What failed, short enough to read in an assertion: the first few tiles and every region. */
const verdict = (comparison: Comparison) => ({
  tiles: comparison.failing
    .slice(0, 5)
    .map((tile) => `${tile.measure} Δ ${tile.value.toFixed(1)} > ${tile.limit} at ${at(tile)}`),
  regions: comparison.failingRegions.map((region) => `mean Δ ${region.value.toFixed(1)} > ${region.limit} at ${at(region)} ${region.width} × ${region.height}`),
});
const same = { tiles: [], regions: [] };

// Where the engines draw the board their own ways, compared as a whole:
// - The card back is a CSS background, FDC.png (379 × 530) scaled into the
//   card. WebKitGTK scales a background image down by sampling it, not
//   averaging it (an <img> scaled the same is averaged), so its fine lattice
//   aliases into a coarser, sharper one; Chromium averages. Measured over a
//   back as a whole the two differ by up to 10 levels, where a missing back
//   differs by two hundred.
// - Geist has no ♠ ♥ ♦ ♣, so the empty foundations' glyphs come from
//   "Geist Fallback", one local() face of Arial or Liberation Sans, in bold.
//   WebKitGTK has fontconfig find the bold face and draws Liberation Sans
//   Bold; Chromium takes the regular face and emboldens it, a pixel fatter
//   all round. Over a glyph's box that is up to 15 levels; a glyph missing,
//   or in the other suit colour, is several times that.
const boardAllowances = async (pair: Pair): Promise<Allowance[]> => [
  ...(await boxes(pair, 'div[class*="FDC.png"]')).map((rect) => ({ rect, whole: 16 })),
  ...(await boxes(pair, '[data-dropzone="foundation"] > span')).map((rect) => ({ rect, whole: 24 })),
];

describe("a steered deal", () => {
  const deal = chosenDeal;
  let pair: Pair;

  beforeAll(async () => {
    const [game, page] = await Promise.all([Game.open(driver, deal), openBoard(browser, server.url, { draws: deal })]);
    pair = { game, page };
  });

  afterAll(async () => {
    await Promise.all([pair?.game.close(), pair && closeBoard(pair.page)]);
  });

  test("the dealt board", async () => {
    const comparison = check("board", await webkitShot(pair.game), await chromiumShot(pair.page), await boardAllowances(pair));
    expect(verdict(comparison)).toEqual(same);
  });

  test("a hint shown: the card and its target marked, the pointer still on Hint", async () => {
    const { game, page } = pair;
    const hint = await game.session.execute<Point>(
      `const box = [...document.querySelectorAll("button")].find((button) => button.textContent.trim() === "Hint").getBoundingClientRect();
       return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };`,
    );
    // The marks go after 1.5 s: a picture counts only if they still show
    // once it is taken, and Hint is pressed again for another otherwise.
    const marked = `return document.querySelector("[data-hint-source]") !== null && document.querySelector("[data-hint-target]") !== null;`;
    const whileMarked = async (press: () => Promise<void>, shoot: () => Promise<Picture>, shows: () => Promise<boolean>) => {
      for (let attempt = 0; attempt < 3; attempt++) {
        await press();
        const shot = await shoot();
        if (await shows()) return shot;
      }
      throw new Error("the hint's marks went before the picture was taken, three times");
    };
    const webkit = await whileMarked(
      () => game.click(hint),
      () => webkitShot(game),
      () => game.session.execute<boolean>(marked),
    );
    const chromium = await whileMarked(
      () => page.mouse.click(hint.x, hint.y),
      () => chromiumShot(page),
      () => inChromium<boolean>(page, marked),
    );
    const comparison = check("hint", webkit, chromium, await boardAllowances(pair));
    expect(verdict(comparison)).toEqual(same);
  });

  test("a drag in progress: 8♥ held part-way towards 9♠, over its column, the button down", async () => {
    const { game, page } = pair;
    const from = await game.grabPoint("8♥");
    const to = { x: 130, y: 300 };
    await game.dragTo(from, to);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 4 });
    try {
      const comparison = check("drag", await webkitShot(game), await chromiumShot(page), await boardAllowances(pair));
      expect(verdict(comparison)).toEqual(same);
    } finally {
      await game.release();
      await page.mouse.up();
    }
  });

  test("the About page", async () => {
    const { game, page } = pair;
    await game.session.navigate("solitaire://localhost/about");
    await page.goto(`${server.url}/about`);
    const comparison = check("about", await webkitShot(game), await chromiumShot(page));
    expect(verdict(comparison)).toEqual(same);
  });

  // Every path the bundle lacks gets the home page (the host's fallback), so
  // the not-found document is reached by its own name.
  test("the not-found page", async () => {
    const { game, page } = pair;
    await game.session.navigate("solitaire://localhost/404");
    await page.goto(`${server.url}/404`);
    // Its one line of text is set in "system-ui, "Segoe UI", Roboto,
    // Helvetica, Arial, sans-serif". WebKitGTK passes system-ui over for the
    // next family fontconfig knows, Helvetica, which is Liberation Sans here
    // (system-ui alone gets the desktop's font); Chromium takes system-ui as
    // the desktop's font, DejaVu Sans. Its line is some 25 px wider and,
    // centred, moves the rule and every word; compared as a whole, the line
    // differs by a few levels, a missing one by several times that.
    const line = await boxes(pair, "div:has(> .error-h1)");
    const comparison = check("not-found", await webkitShot(game), await chromiumShot(page), line.map((rect) => ({ rect, whole: 8 })));
    expect(verdict(comparison)).toEqual(same);
  });
});

// The fireworks canvas is hidden, in both engines alike: its engine draws
// on, but nothing of it shows, so the frames compare whenever they are
// taken. The board's felt, which is what lies under the dialog once the game
// is won, is replaced by 2 px black and white stripes (an image of the
// window's size, at its own size), so that the dialog box's backdrop blur
// (40 px) has something sharp to blur. Set before the win: the page draws
// the box's backdrop itself where the engine does not, from the felt it
// finds under the box when the dialog appears.
const stripedFelt = `
  const felt = [...document.querySelectorAll("div")].find((div) => getComputedStyle(div).backgroundImage.includes("paper.png"));
  const stripes = document.createElement("canvas");
  stripes.width = innerWidth;
  stripes.height = innerHeight;
  const context = stripes.getContext("2d");
  context.fillStyle = "#fff";
  context.fillRect(0, 0, stripes.width, stripes.height);
  context.fillStyle = "#000";
  for (let y = 0; y < stripes.height; y += 4) context.fillRect(0, y, stripes.width, 2);
  felt.style.backgroundImage = "url(" + stripes.toDataURL() + ")";
  felt.style.backgroundSize = "auto";
`;

// The dialog box, once shown, with the fireworks hidden.
const dialogBox = `
  const canvas = document.querySelector("canvas");
  canvas.style.visibility = "hidden";
  const box = canvas.parentElement.nextElementSibling.firstElementChild.getBoundingClientRect();
  return { left: Math.round(box.left), top: Math.round(box.top), width: Math.round(box.width), height: Math.round(box.height) };
`;

/** Stripes seen through a box whose backdrop is blurred keep at most this share of their contrast beside it. */
const blurredStripes = 0.15;

describe("the won game", () => {
  let pair: Partial<Pair> = {};

  afterAll(async () => {
    await Promise.all([pair.game?.close(), pair.page && closeBoard(pair.page)]);
  });

  test("the victory dialog over striped felt, which its backdrop blur smooths", { timeout: 240_000 }, async () => {
    // Each engine wins its own suite's deal its own way; won, the boards are alike.
    const wonInWebKit = async () => {
      const { draws, home } = winnableDeal();
      pair.game = await Game.open(driver, draws);
      await inWebKit(pair.game, stripedFelt);
      await playToWin(pair.game, home);
      return pair.game;
    };
    const wonInChromium = async () => {
      pair.page = await openBoard(browser, server.url, { draws: chromiumWinnableDeal });
      await inChromium(pair.page, stripedFelt);
      const last = await playAllButLast(pair.page);
      await dragCard(pair.page, last, foundation(pair.page, slotOf(last)));
      return pair.page;
    };
    const [game, page] = await Promise.all([wonInWebKit(), wonInChromium()]);

    const dialog = { webkit: await inWebKit<Rect>(game, dialogBox), chromium: await inChromium<Rect>(page, dialogBox) };
    const pictures = { webkit: await webkitShot(game), chromium: await chromiumShot(page) };

    // The stripes through the box's padding, beside its content, against the
    // same rows 60 px to its left.
    const ratio = (engine: "webkit" | "chromium") => {
      const box = dialog[engine];
      const inside = { left: box.left + 4, top: box.top + 8, width: 10, height: box.height - 16 };
      return stripeContrast(pictures[engine], inside) / stripeContrast(pictures[engine], { ...inside, left: box.left - 60 });
    };
    const stripes = { webkit: ratio("webkit"), chromium: ratio("chromium") };
    console.log(
      `victory: stripe contrast inside the dialog box over beside it: WebKit ${stripes.webkit.toFixed(2)}, ` +
        `Chromium ${stripes.chromium.toFixed(2)} (threshold ${blurredStripes})`,
    );

    // The whole window is held to the same limits as the board, the box
    // included: a backdrop left sharp differs there by 70 of contrast, one
    // blurred but not tinted by some 50 levels of mean.
    const comparison = check("victory", pictures.webkit, pictures.chromium, []);
    expect(stripes.chromium, "Chromium blurs the stripes").toBeLessThan(blurredStripes);
    expect(stripes.webkit, "WebKit blurs the stripes").toBeLessThan(blurredStripes);
    expect(verdict(comparison)).toEqual(same);
  });
});
