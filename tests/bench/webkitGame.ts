// What the bench sections that measure the game in its own engine share: a
// game in solitaire-automation under WebKitWebDriver, closed however the
// measurement ends, and the way each such file runs on its own.
import { setup, teardown } from "../webkit/display";
import type { Game } from "../webkit/game";
import { startDriver, type Driver } from "../webkit/webdriver";
import type { Figure } from "./figures";

/** Opens a game with `open`, measures it, and closes the game and the driver after. */
export async function measureInGame<T>(open: (driver: Driver) => Promise<Game>, measure: (game: Game) => Promise<T>): Promise<T> {
  const driver = await startDriver();
  try {
    const game = await open(driver);
    try {
      return await measure(game);
    } finally {
      await game.close();
    }
  } finally {
    await driver.stop();
  }
}

/**
 * The command-line entry of a WebKit bench file (`npx jiti FILE [BINARY]`):
 * a private X server, then the figures printed one a line.
 */
export function runAlone(file: string, measure: (binary?: string) => Promise<Figure[]>): void {
  if (!process.argv[1]?.endsWith(file)) return;
  const main = async () => {
    await setup();
    try {
      for (const figure of await measure(process.argv[2])) {
        const range = figure.runs > 1 ? ` (${figure.min.toFixed(1)}-${figure.max.toFixed(1)})` : "";
        console.log(`${figure.name.trim()}: ${figure.median.toFixed(1)}${range} ${figure.unit}${figure.note ? ` · ${figure.note}` : ""}`);
      }
    } finally {
      await teardown();
    }
  };
  main().catch((error: unknown) => {
    console.error(error);
    process.exit(1);
  });
}
