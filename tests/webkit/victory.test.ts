// A whole game won in the host's own engine through real drags and clicks,
// on a deal steered before the page's scripts run; then the celebration.
import { afterAll, beforeAll, expect, test } from "vitest";
import { Game } from "./game";
import { startDriver, type Driver } from "./webdriver";
import { playToWin, winnableDeal } from "./winningDeal";

let driver: Driver;

beforeAll(async () => {
  driver = await startDriver();
});

afterAll(async () => {
  await driver?.stop();
});

// --color-yellow-300: #ffe02a, or lab(89.7033% -0.480324 84.4917) where lab()
// is supported (serialised with or without the percent sign).
function yellow300(color: string): boolean {
  if (color === "rgb(255, 224, 42)") return true;
  const lab = /^lab\(([\d.]+)%? ([-\d.]+) ([-\d.]+)\)$/.exec(color);
  if (lab === null) return false;
  const [l, a, b] = lab.slice(1).map(Number) as [number, number, number];
  return Math.abs(l - 89.7033) < 0.01 && Math.abs(a + 0.480324) < 0.01 && Math.abs(b - 84.4917) < 0.01;
}

interface Celebration {
  heading: boolean;
  /** The fireworks' canvases, and those inside the dialog box (the backdrop the page draws here). */
  canvases: number;
  backdrops: number;
  /** Pixels with some opacity in the first canvas, in two samples 300 ms apart. */
  lit: [number, number];
  /** Whether the two samples differ. */
  moving: boolean;
}

// Waits up to 5 s for the fireworks' canvas to show something, then samples it again.
const watchCelebration = `
  const done = arguments[arguments.length - 1];
  const title = [...document.querySelectorAll("h1")].find((h) => h.textContent.trim() === "You Won!");
  const heading = title !== undefined;
  const dialog = title?.closest(".fixed");
  const all = [...document.querySelectorAll("canvas")];
  const canvases = all.filter((canvas) => !dialog?.contains(canvas));
  const backdrops = all.length - canvases.length;
  const canvas = canvases[0];
  const sample = () => {
    if (!canvas || canvas.width === 0 || canvas.height === 0) return { lit: 0, sum: 0 };
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let lit = 0, sum = 0;
    for (let i = 3; i < data.length; i += 4) if (data[i] > 0) { lit++; sum = (sum + i * data[i - 3] + data[i - 1]) % 1e9; }
    return { lit, sum };
  };
  const started = performance.now();
  const wait = () => {
    const first = sample();
    if (first.lit === 0 && performance.now() - started < 5000) return setTimeout(wait, 50);
    setTimeout(() => {
      const second = sample();
      done({ heading, canvases: canvases.length, backdrops, lit: [first.lit, second.lit], moving: first.sum !== second.sum || first.lit !== second.lit });
    }, 300);
  };
  wait();`;

test("a steered deal is won through real drags; the victory overlay runs its fireworks until New Game", { timeout: 240_000 }, async () => {
  const { draws, home } = winnableDeal();
  const game = await Game.open(driver, draws);
  try {
    await playToWin(game, home);
    const won = await game.board();
    expect(won.foundations).toEqual(["K♠", "K♥", "K♦", "K♣"]);
    expect(won.columns.flat()).toEqual([]);

    const celebration = await game.session.executeAsync<Celebration>(watchCelebration);
    expect(celebration.heading).toBe(true);
    expect(celebration.canvases).toBe(1);
    // The engine, drawing on the CPU, paints no backdrop filter; the page draws the box's own.
    expect(celebration.backdrops).toBe(1);
    expect(celebration.lit[0]).toBeGreaterThan(0);
    expect(celebration.moving).toBe(true);

    // What engines disagree on: the dialog's backdrop blur (prefixed in WebKit),
    // the trophy's lab() colour, and the blackletter face fetched through the
    // application's scheme for the heading.
    const look = await game.session.executeAsync<{ blur: string[]; trophy: string; face: boolean }>(
      `const done = arguments[arguments.length - 1];
       const heading = [...document.querySelectorAll("h1")].find((h) => h.textContent.trim() === "You Won!");
       const blur = [];
       for (let box = heading; box; box = box.parentElement) {
         const style = getComputedStyle(box);
         const filter = style.backdropFilter || style.webkitBackdropFilter || "none";
         if (filter !== "none") blur.push(filter);
       }
       const trophy = getComputedStyle(document.querySelector("svg[viewBox='0 0 24 24']")).color;
       const started = performance.now();
       const wait = () => {
         const face = [...document.fonts].some((font) => font.family.replace(/"/g, "") === "UnifrakturCook" && font.status === "loaded");
         if (face || performance.now() - started > 5000) done({ blur, trophy, face });
         else setTimeout(wait, 50);
       };
       wait();`,
    );
    expect(look.blur).toEqual(["blur(40px)"]);
    expect(yellow300(look.trophy)).toBe(true);
    expect(look.face).toBe(true);

    // The overlay's own button: the last "New Game" on the page.
    await game.clickButton("New Game");
    const dealt = await game.waitFor("a new deal", (board) => board.columns.flat().length === 28);
    expect(dealt.foundations).toEqual(["♠", "♥", "♦", "♣"]);
    const after = await game.session.execute<{ heading: boolean; canvases: number; newGameButtons: number }>(
      `return {
         heading: [...document.querySelectorAll("h1")].some((h) => h.textContent.trim() === "You Won!"),
         canvases: document.querySelectorAll("canvas").length,
         newGameButtons: [...document.querySelectorAll("button")].filter((b) => b.textContent.trim().toLowerCase() === "new game").length,
       };`,
    );
    expect(after).toEqual({ heading: false, canvases: 0, newGameButtons: 1 });
  } finally {
    await game.close();
  }
});
