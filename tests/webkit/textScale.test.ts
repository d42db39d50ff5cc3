// The page at the desktop's larger text sizes: WebKitGTK would zoom it by the
// font resolution and lay it out for a smaller window (533 × 566 CSS pixels
// at 150 %, with the small cards). The shell applies the scale itself, in a
// window that much larger and fitted to the screen (1280 × 1024 here, too
// small for 150 % and 125 %), so the page keeps the 800 × 850 layout.
import { afterEach, expect, test } from "vitest";
import { Game } from "./game";
import { startDriver, type Driver } from "./webdriver";

let driver: Driver | undefined;
let game: Game | undefined;

afterEach(async () => {
  await game?.close();
  await driver?.stop();
  game = undefined;
  driver = undefined;
});

test.each(["1", "1.25", "1.5"])("at text scale %s the page lays out at 800 × 850, as at normal size", { timeout: 60_000 }, async (scale) => {
  driver = await startDriver("WebKitWebDriver", { ...process.env, GDK_DPI_SCALE: scale });
  game = await Game.open(driver);
  await game.waitFor("a dealt board", (board) => board.columns.every((column, k) => column.length === k + 1));
  const layout = await game.session.execute<Record<string, unknown>>(`
    const frame = document.querySelector(".border-5");
    return {
      viewport: [innerWidth, innerHeight],
      card: getComputedStyle(document.documentElement).getPropertyValue("--card-width").trim(),
      framePadding: getComputedStyle(frame).paddingTop,
      rootFont: getComputedStyle(document.documentElement).fontSize,
    };`);
  expect(layout).toEqual({ viewport: [800, 850], card: "84px", framePadding: "16px", rootFont: "16px" });
});
