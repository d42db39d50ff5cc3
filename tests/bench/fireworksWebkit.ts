// The fireworks' frame rate in the game's own engine: solitaire-automation
// under a private Xvfb, a steered deal won through real drags, then the
// page's animation frames counted for a few seconds while the celebration
// runs (an injected script reads requestAnimationFrame; the bundle has no
// hooks). Xvfb has no vertical sync: WebKit paces frames at 60 Hz.
//
//   npx jiti tests/bench/fireworksWebkit.ts [AUTOMATION-BINARY]
import { setup, teardown } from "../webkit/display";
import { automationBinary, Game } from "../webkit/game";
import { startDriver } from "../webkit/webdriver";
import { playToWin, winnableDeal } from "../webkit/winningDeal";
import { summarise, type Figure } from "./figures";

const section = "fireworks";
const sampleMs = Number(process.env.BENCH_FIREWORKS_SAMPLE_MS ?? 4000);

interface FrameSample {
  frames: number;
  seconds: number;
  /** Frame intervals in ms, sorted. */
  intervals: number[];
  drawing: boolean;
}

// Waits for the canvas to draw, then counts frames for `sampleMs`.
const countFrames = `
  const done = arguments[arguments.length - 1];
  const sampleMs = arguments[0];
  const canvas = document.querySelector("canvas");
  const lit = () => {
    if (!canvas || canvas.width === 0) return false;
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    for (let i = 3; i < data.length; i += 64) if (data[i] > 0) return true;
    return false;
  };
  const started = performance.now();
  const waitForDrawing = () => {
    if (!lit() && performance.now() - started < 5000) return setTimeout(waitForDrawing, 50);
    const stamps = [];
    const frame = (now) => {
      stamps.push(now);
      if (now - stamps[0] < sampleMs) return requestAnimationFrame(frame);
      const intervals = stamps.slice(1).map((t, i) => t - stamps[i]).sort((a, b) => a - b);
      done({ frames: stamps.length - 1, seconds: (stamps.at(-1) - stamps[0]) / 1000, intervals, drawing: lit() });
    };
    requestAnimationFrame(frame);
  };
  waitForDrawing();`;

export async function measureFireworksInWebkit(binary = automationBinary): Promise<Figure[]> {
  const driver = await startDriver();
  try {
    const { draws, home } = winnableDeal();
    const game = await Game.open(driver, draws, binary);
    try {
      await playToWin(game, home);
      const sample = await game.session.executeAsync<FrameSample>(countFrames, sampleMs);
      if (!sample.drawing) throw new Error("the fireworks' canvas stayed empty");
      const fps = sample.frames / sample.seconds;
      const at = (q: number) => sample.intervals[Math.min(sample.intervals.length - 1, Math.floor(q * sample.intervals.length))]!;
      return [
        summarise(section, "WebKit frame rate while the fireworks run", "fps", [fps], `${sample.frames} frames in ${sample.seconds.toFixed(1)} s (Xvfb paces 60 Hz)`),
        summarise(section, "  frame interval, median", "ms", [at(0.5)]),
        summarise(section, "  frame interval, 95th percentile", "ms", [at(0.95)]),
      ];
    } finally {
      await game.close();
    }
  } finally {
    await driver.stop();
  }
}

async function main(): Promise<void> {
  await setup();
  try {
    for (const figure of await measureFireworksInWebkit(process.argv[2])) {
      console.log(`${figure.name}: ${figure.median.toFixed(1)} ${figure.unit}${figure.note ? ` · ${figure.note}` : ""}`);
    }
  } finally {
    await teardown();
  }
}

if (process.argv[1]?.endsWith("fireworksWebkit.ts")) {
  main().catch((error: unknown) => {
    console.error(error);
    process.exit(1);
  });
}
