// The fireworks' frame rate in the game's own engine: solitaire-automation
// under a private Xvfb, a steered deal won through real drags, then the
// page's animation frames counted for a few seconds while the celebration
// runs (an injected script reads requestAnimationFrame; the bundle has no
// hooks). Xvfb has no vertical sync: WebKit paces frames at 60 Hz.
//
// Before the game is won, the same window is made to repaint all of itself
// every frame: a see-through sheet over the dealt board changes colour every
// frame. Its frame rate is what the engine gives any animation that covers
// the whole window on this machine; the fireworks, which repaint only where
// they drew lately (and, in this engine, the dialog's backdrop, which the
// page draws itself every frame), should not fall below it. Each round is a
// game of its own, both samples taken in it; the ratio is taken per round.
//
//   npx jiti tests/bench/fireworksWebkit.ts [AUTOMATION-BINARY]
import { automationBinary, Game } from "../webkit/game";
import { playToWin, winnableDeal } from "../webkit/winningDeal";
import { quantile, summarise, type Figure } from "./figures";
import { measureInGame, runAlone } from "./webkitGame";

const section = "fireworks";
const sampleMs = Number(process.env.BENCH_FIREWORKS_SAMPLE_MS ?? 4000);
const rounds = Number(process.env.BENCH_FIREWORKS_ROUNDS ?? 5);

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

// A sheet over everything, alternating between two almost clear colours, for `sampleMs`.
const countFullRepaints = `
  const done = arguments[arguments.length - 1];
  const sampleMs = arguments[0];
  const sheet = document.createElement("div");
  sheet.style.cssText = "position:fixed;inset:0;z-index:2147483647;pointer-events:none";
  document.body.append(sheet);
  const stamps = [];
  const frame = (now) => {
    stamps.push(now);
    sheet.style.backgroundColor = stamps.length % 2 ? "rgba(0, 0, 0, 0.02)" : "rgba(0, 0, 0, 0.01)";
    if (now - stamps[0] < sampleMs) return requestAnimationFrame(frame);
    sheet.remove();
    done({ frames: stamps.length - 1, seconds: (stamps.at(-1) - stamps[0]) / 1000 });
  };
  requestAnimationFrame(frame);`;

interface Round {
  fps: number;
  floorFps: number;
  frames: number;
  /** Median and 95th percentile of the fireworks' frame intervals. */
  median: number;
  p95: number;
  /** Whether the page drew the dialog's backdrop itself. */
  ownBackdrop: boolean;
}

async function measureRound(binary: string): Promise<Round> {
  const { draws, home } = winnableDeal();
  return measureInGame(
    (driver) => Game.open(driver, draws, binary),
    async (game) => {
      const floor = await game.session.executeAsync<{ frames: number; seconds: number }>(countFullRepaints, sampleMs);
      await playToWin(game, home);
      const sample = await game.session.executeAsync<FrameSample>(countFrames, sampleMs);
      if (!sample.drawing) throw new Error("the fireworks' canvas stayed empty");
      const ownBackdrop = await game.session.execute<boolean>(`return document.querySelectorAll("canvas").length > 1;`);
      return {
        fps: sample.frames / sample.seconds,
        floorFps: floor.frames / floor.seconds,
        frames: sample.frames,
        median: quantile(sample.intervals, 0.5),
        p95: quantile(sample.intervals, 0.95),
        ownBackdrop,
      };
    },
  );
}

export async function measureFireworksInWebkit(binary = automationBinary): Promise<Figure[]> {
  const seen: Round[] = [];
  for (let round = 0; round < rounds; round++) seen.push(await measureRound(binary));
  const backdrop = seen.every((round) => round.ownBackdrop) ? "the dialog's backdrop drawn by the page" : "the engine's own backdrop filter";
  const of = (pick: (round: Round) => number) => seen.map(pick);
  return [
    summarise(section, "WebKit frame rate while the fireworks run", "fps", of((r) => r.fps), `${sampleMs / 1000} s a round, ${backdrop} (Xvfb paces 60 Hz)`),
    summarise(section, "  frame interval, median", "ms", of((r) => r.median)),
    summarise(section, "  frame interval, 95th percentile", "ms", of((r) => r.p95)),
    summarise(section, "full-window repaint rate, same window", "fps", of((r) => r.floorFps), "a sheet over the dealt board changes colour every frame, before the win"),
    summarise(section, "  fireworks / full-window repaint", "×", of((r) => r.fps / r.floorFps), "within each round (a game of its own); at 1.0 or more the fireworks cost no more than a full-window animation here"),
  ];
}

runAlone("fireworksWebkit.ts", measureFireworksInWebkit);
