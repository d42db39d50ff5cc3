// Page figures in headless Chromium, from the real bundle served by
// build/solitaire-serve: navigation to the dealt board, main-thread time per
// pointer move during a long drag and the frames that moved the drag layer,
// and the fireworks render. Also reads where the board's controls lie in an
// 800 × 850 viewport, which the window benchmark clicks on.
import { resolve } from "node:path";
import type { Browser, CDPSession, Page } from "playwright-core";
import { startServer } from "../e2e/harness";
import { steeringScript } from "../support/steering";
import { summarise, type Figure } from "./figures";
import { measureFireworks } from "./fireworksBench";
import { bundleForPage } from "../support/pageBundle";
import type { PageRecord } from "./pageProbe";

const section = "page";
const navigationRuns = Number(process.env.BENCH_PAGE_NAVIGATIONS ?? 7);
const dragRuns = Number(process.env.BENCH_PAGE_DRAGS ?? 5);
export const dragMoves = 200;

export interface Point {
  x: number;
  y: number;
}

/** Centres of the board's controls in an 800 × 850 viewport. */
export interface BoardLayout {
  stock: Point;
  waste: Point;
  newGame: Point;
  /** The visible strip at the top of each column's box, and each box's centre. */
  columns: Point[];
  foundations: Point[];
}

export interface PageResults {
  figures: Figure[];
  layout: BoardLayout;
}

async function openPage(browser: Browser, url: string, probe: string): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 800, height: 850 } });
  const page = await context.newPage();
  await page.addInitScript({ content: probe });
  // A fixed deal, so every run drags the same card over the same board.
  await page.addInitScript(steeringScript(0.5));
  await page.goto(`${url}/`);
  await page.waitForFunction(() => window.__benchRecord.facesMs !== null, undefined, { timeout: 30_000 });
  return page;
}

const record = (page: Page) => page.evaluate(() => ({ ...window.__benchRecord }) as PageRecord);

async function metrics(session: CDPSession): Promise<Record<string, number>> {
  const { metrics: list } = await session.send("Performance.getMetrics");
  return Object.fromEntries(list.map((metric) => [metric.name, metric.value]));
}

async function readLayout(page: Page): Promise<BoardLayout> {
  return page.evaluate(() => {
    const centre = (element: Element | null | undefined) => {
      if (!element) throw new Error("board control not found");
      const box = element.getBoundingClientRect();
      return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
    };
    const waste = document.querySelector('[data-dropzone="waste"]');
    const columns = [...document.querySelectorAll('[data-dropzone="tableau"]')].map((zone) => {
      const box = zone.getBoundingClientRect();
      return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + 10) };
    });
    return {
      stock: centre(waste?.previousElementSibling),
      waste: centre(waste),
      newGame: centre([...document.querySelectorAll("button")].find((b) => /^new game$/i.test(b.textContent ?? ""))),
      columns,
      foundations: [...document.querySelectorAll('[data-dropzone="foundation"]')].map(centre),
    };
  });
}

/** An ellipse from the grabbed card leftwards across the columns and back, in `moves` steps. */
export function dragPath(from: Point, moves: number): Point[] {
  return Array.from({ length: moves }, (_, i) => {
    const angle = (2 * Math.PI * (i + 1)) / moves;
    return { x: from.x - 300 * (1 - Math.cos(angle)), y: from.y + 200 * Math.sin(angle) };
  });
}

/**
 * Presses at `grab`, moves along the drag path and releases, with the
 * browser's counters read just before the press and once the last frame has
 * run after the release.
 */
async function dragAlongPath(
  page: Page,
  session: CDPSession,
  grab: Point,
): Promise<{ before: Record<string, number>; after: Record<string, number> }> {
  await page.mouse.move(grab.x, grab.y);
  const before = await metrics(session);
  await page.mouse.down();
  for (const point of dragPath(grab, dragMoves)) await page.mouse.move(point.x, point.y);
  await page.mouse.up();
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  return { before, after: await metrics(session) };
}

interface DragFigures {
  taskMsPerMove: number;
  cpuMsPerMove: number;
  scriptMsPerMove: number;
  listenerMsPerMove: number;
  moves: number;
  frames: number;
  layerFrames: number;
  maxWritesPerFrame: number;
}

async function measureDrag(page: Page, session: CDPSession): Promise<DragFigures> {
  // The top card of the last column: face up in every deal.
  const grab = await page.evaluate(() => {
    const cards = document.querySelectorAll('[data-dropzone="tableau"][data-column="6"] > div > *');
    const top = cards[cards.length - 1];
    if (!top) throw new Error("no card in the last column");
    const box = top.getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + 8 };
  });
  await page.evaluate(() => window.__benchResetDrag());
  const { before, after } = await dragAlongPath(page, session, grab);
  const seen = await record(page);
  if (seen.moveCalls < dragMoves) throw new Error(`the drag saw ${seen.moveCalls} of ${dragMoves} pointer moves`);
  const delta = (name: string) => ((after[name] ?? 0) - (before[name] ?? 0)) * 1000;
  return {
    taskMsPerMove: delta("TaskDuration") / dragMoves,
    cpuMsPerMove: delta("ThreadTime") / dragMoves,
    scriptMsPerMove: delta("ScriptDuration") / dragMoves,
    listenerMsPerMove: seen.moveListenerMs / seen.moveCalls,
    moves: seen.moveCalls,
    frames: seen.dragFrames,
    layerFrames: seen.layerFrames,
    maxWritesPerFrame: seen.maxWritesPerFrame,
  };
}

/**
 * The same press, path and release over an empty page: what the browser and
 * the driver cost per move with no page code at all, the floor under the
 * game's figure.
 */
async function openEmptyPage(browser: Browser): Promise<{ page: Page; session: CDPSession }> {
  const context = await browser.newContext({ viewport: { width: 800, height: 850 } });
  const page = await context.newPage();
  await page.setContent(`<body style="margin:0;height:100vh;background:#063"></body>`);
  const session = await context.newCDPSession(page);
  await session.send("Performance.enable");
  return { page, session };
}

async function measureEmptyDrag(page: Page, session: CDPSession, grab: Point): Promise<number> {
  const { before, after } = await dragAlongPath(page, session, grab);
  return (((after.TaskDuration ?? 0) - (before.TaskDuration ?? 0)) * 1000) / dragMoves;
}

const pageProbe = async () =>
  `${await bundleForPage(resolve(import.meta.dirname, "pageProbe.ts"), "benchPageProbe")}\nbenchPageProbe.installPageProbe();`;

/** The board's layout alone, for a run without the page figures: one navigation. */
export async function measureLayout(browser: Browser): Promise<BoardLayout> {
  const probe = await pageProbe();
  const server = await startServer();
  try {
    const page = await openPage(browser, server.url, probe);
    const layout = await readLayout(page);
    await page.context().close();
    return layout;
  } finally {
    await server.stop();
  }
}

export async function measurePage(browser: Browser): Promise<PageResults> {
  const probe = await pageProbe();
  const server = await startServer();
  const figures: Figure[] = [];
  let layout: BoardLayout;
  try {
    const dealt: number[] = [];
    const faces: number[] = [];
    for (let run = 0; run < navigationRuns; run++) {
      const page = await openPage(browser, server.url, probe);
      const seen = await record(page);
      dealt.push(seen.dealtMs!);
      faces.push(seen.facesMs!);
      if (run === 0) layout = await readLayout(page);
      await page.context().close();
    }
    figures.push(
      summarise(section, "navigation to dealt board", "ms", dealt, "frame with the 28 dealt cards, from navigation start; fresh context each run"),
      summarise(section, "navigation to faces loaded", "ms", faces, "frame in which every face on the board has loaded"),
    );

    const page = await openPage(browser, server.url, probe);
    const session = await page.context().newCDPSession(page);
    await session.send("Performance.enable");
    const grab = await page.evaluate(() => {
      const box = document.querySelector('[data-dropzone="tableau"][data-column="6"] > div > :last-child')?.getBoundingClientRect();
      return box ? { x: box.left + box.width / 2, y: box.top + 8 } : { x: 0, y: 0 };
    });
    const empty = await openEmptyPage(browser);
    await measureDrag(page, session); // warm-up: first drag builds the layer and decodes its image
    await measureEmptyDrag(empty.page, empty.session, grab);
    const drags: DragFigures[] = [];
    const emptyDrags: number[] = [];
    // In turns, so that both see the same load on the machine.
    for (let run = 0; run < dragRuns; run++) {
      drags.push(await measureDrag(page, session));
      emptyDrags.push(await measureEmptyDrag(empty.page, empty.session, grab));
    }
    await page.context().close();
    await empty.page.context().close();
    const dragNote = `${dragMoves}-move drag of one card`;
    figures.push(
      summarise(section, "main-thread time per pointer move", "ms", drags.map((d) => d.taskMsPerMove), `${dragNote}; all main-thread tasks (input, script, style, layout, paint) over the drag / moves`),
      summarise(section, "  same drag over an empty page", "ms", emptyDrags, "the floor: browser and driver alone, the same press, path and release, in turns with the game's drags"),
      summarise(section, "  main-thread CPU time per pointer move", "ms", drags.map((d) => d.cpuMsPerMove), "the main thread's own CPU time (ThreadTime): less moved by other load on the machine"),
      summarise(section, "script time per pointer move", "ms", drags.map((d) => d.scriptMsPerMove)),
      summarise(section, "pointermove listener time per move", "ms", drags.map((d) => d.listenerMsPerMove), "the page's window pointermove listeners alone"),
      summarise(section, "animation frames during the drag", "count", drags.map((d) => d.frames)),
      summarise(section, "frames that wrote the drag layer", "count", drags.map((d) => d.layerFrames)),
      summarise(section, "most layer writes in one frame", "count", drags.map((d) => d.maxWritesPerFrame)),
    );

    const renders = await measureFireworks(browser, 5, 200);
    const fireworksNote = "10 rockets + 500 sparks, 800x850 canvas; median of 200 renders a batch";
    figures.push(
      summarise(section, "fireworks render call", "ms", renders.map((r) => r.renderMedianMs), fireworksNote),
      summarise(section, "fireworks render until painted", "ms", renders.map((r) => r.paintedMedianMs), "render plus a pixel read that makes the canvas draw"),
    );
  } finally {
    await server.stop();
  }
  return { figures, layout: layout! };
}
