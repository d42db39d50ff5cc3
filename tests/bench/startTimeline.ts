// Where the home page's start goes inside the game's own engine. A
// document-start script (the bundle has no hooks) notes when the document
// starts, its markup is parsed, the first dealt card is in the game
// container, the load event fires, the fonts are ready, the pending mark
// goes (the reveal) and the first animation frames after it run. The window
// bench sees only the finished window; this shows which stretch inside the
// page moved, e.g. between two builds of the automation program given on
// the command line. They start in turn, round after round, so a busy
// machine slows each alike; the table gives each mark's median, in ms after
// the document's start, with min and max.
//
//   npx jiti tests/bench/startTimeline.ts [AUTOMATION-BINARY ...]
//   BENCH_TIMELINE_ROUNDS (default 6) sets the rounds.
import { automationBinary, Game } from "../webkit/game";
import { setup, teardown } from "../webkit/display";
import { startDriver } from "../webkit/webdriver";
import { median } from "./figures";

const rounds = Number(process.env.BENCH_TIMELINE_ROUNDS ?? 6);

const marks = ["domParsed", "cardsInDocument", "load", "fontsReady", "reveal", "frameAfterReveal", "secondFrameAfterReveal"] as const;
type Mark = (typeof marks)[number];

const watch = `(() => {
  const seen = (window.__startTimeline = { documentStart: performance.now() });
  const note = (name) => { if (!(name in seen)) seen[name] = performance.now(); };
  document.addEventListener("DOMContentLoaded", () => note("domParsed"));
  addEventListener("load", () => note("load"));
  document.fonts.ready.then(() => note("fontsReady"));
  const frames = () => requestAnimationFrame(() => {
    if (!("frameAfterReveal" in seen)) { note("frameAfterReveal"); frames(); } else note("secondFrameAfterReveal");
  });
  new MutationObserver((changes, observer) => {
    if (!("cardsInDocument" in seen) && document.querySelector("#game img")) note("cardsInDocument");
    if (changes.some((change) => change.attributeName === "data-board-pending" && !change.target.hasAttribute("data-board-pending"))) {
      note("reveal");
      frames();
      observer.disconnect();
    }
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ["data-board-pending"] });
})();`;

async function timeline(binary: string): Promise<Record<Mark, number>> {
  const driver = await startDriver();
  try {
    const game = await Game.open(driver, undefined, binary, watch);
    try {
      await game.waitUntil("the frames after the reveal", `return "secondFrameAfterReveal" in (window.__startTimeline ?? {});`);
      const seen = await game.session.execute<Record<string, number>>("return window.__startTimeline;");
      return Object.fromEntries(marks.map((mark) => [mark, seen[mark]! - seen.documentStart!])) as Record<Mark, number>;
    } finally {
      await game.close();
    }
  } finally {
    await driver.stop();
  }
}

async function main(): Promise<void> {
  const binaries = process.argv.length > 2 ? process.argv.slice(2) : [automationBinary];
  const runs = new Map<string, Record<Mark, number>[]>(binaries.map((binary) => [binary, []]));
  await setup();
  try {
    for (let round = 0; round < rounds; round++) {
      for (const binary of binaries) runs.get(binary)!.push(await timeline(binary));
    }
  } finally {
    await teardown();
  }
  for (const [binary, seen] of runs) {
    console.log(`${binary}, ${seen.length} starts; ms after the document's start, median (min-max):`);
    for (const mark of marks) {
      const values = seen.map((run) => run[mark]);
      const range = `${Math.round(Math.min(...values))}-${Math.round(Math.max(...values))}`;
      console.log(`  ${mark.padEnd(24)}${String(Math.round(median(values))).padStart(6)}  (${range})`);
    }
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exit(1);
});
