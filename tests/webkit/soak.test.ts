// Random play in the host's own web engine (see soak.ts). The suite plays a
// short soak, 5 games of up to 50 moves; `make soak` plays the long one
// through the same test: SOLITAIRE_SOAK_GAMES and SOLITAIRE_SOAK_MOVES set
// its size, SOLITAIRE_SOAK_SEED repeats a run (the seed is printed first,
// and every failure names it).
import { afterAll, beforeAll, expect, test } from "vitest";
import { runSoak } from "./soak";
import { startDriver, type Driver } from "./webdriver";

const games = Number(process.env.SOLITAIRE_SOAK_GAMES ?? 5);
const movesPerGame = Number(process.env.SOLITAIRE_SOAK_MOVES ?? 50);
const seed = process.env.SOLITAIRE_SOAK_SEED === undefined ? Math.floor(Math.random() * 2 ** 32) : Number(process.env.SOLITAIRE_SOAK_SEED);

let driver: Driver;

beforeAll(async () => {
  driver = await startDriver();
});

afterAll(async () => {
  await driver?.stop();
});

test(`${games} games of up to ${movesPerGame} random moves: every card once, no page error, one web process`, { timeout: 120_000 + games * 120_000 }, async () => {
  console.log(`soak: seed ${seed}, ${games} games of up to ${movesPerGame} moves`);
  const figures = await runSoak(driver, { games, movesPerGame, seed, log: games > 5 ? (line) => console.log(line) : undefined });
  console.log(
    [
      `soak (seed ${figures.seed}): ${figures.games} games, ${figures.moves} moves (${figures.legalMoves} taken by the rules, ${figures.refusedMoves} refused, the rest stock, undo and hint clicks), ${figures.wins} won`,
      `  ${figures.seconds.toFixed(1)} s, ${((figures.seconds * 1000) / figures.moves).toFixed(0)} ms a move`,
      `  web process ${figures.webProcess}: PSS ${(figures.pssBeforeKiB / 1024).toFixed(1)} MiB before, ${(figures.pssAfterKiB / 1024).toFixed(1)} MiB after`,
    ].join("\n"),
  );
  expect(figures.moves).toBeGreaterThan(0);
});
