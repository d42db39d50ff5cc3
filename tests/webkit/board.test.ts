// The board in the host's own web engine, played with real pointer input:
// the deal, the stock, drags that the rules accept and refuse, turning a
// card, and the hint's marks.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { chosenDeal } from "./chosenDeal";
import { column, foundation, Game, wasteSlot, type Board } from "./game";
import { startDriver, type Driver } from "./webdriver";

let driver: Driver;

beforeAll(async () => {
  driver = await startDriver();
});

afterAll(async () => {
  await driver?.stop();
});

describe("a chosen deal, played step by step", () => {
  const deal = chosenDeal;
  let game: Game;

  beforeAll(async () => {
    game = await Game.open(driver, deal);
  });

  afterAll(async () => {
    await game?.close();
  });

  test("the session drives the game's own window, at its fixed size", async () => {
    // The page the main window opened by itself: the driver navigated nowhere.
    expect(await game.session.currentUrl()).toBe("solitaire://localhost/index.html");
    expect(await game.session.execute("return [innerWidth, innerHeight]")).toEqual([800, 850]);
  });

  test("the dealt board: 28 tableau cards, the top one of each column face up, and a waste card", async () => {
    const board = await game.board();
    expect(board.columns.map((cards) => cards.length)).toEqual([1, 2, 3, 4, 5, 6, 7]);
    expect(board.columns.map((cards) => cards.at(-1))).toEqual(["9♠", "8♥", "4♣", "4♠", "J♣", "J♠", "3♦"]);
    expect(board.columns.flat().filter((card) => card === "▒")).toHaveLength(21);
    expect(board.waste).toBe("7♦");
    expect(board.foundations).toEqual(["♠", "♥", "♦", "♣"]);
    expect(board.stock).toBe(true);
    // The faces are drawn, not just placed: every face-up card's image loads.
    const faces = await game.session.executeAsync<{ loaded: number; total: number }>(
      `const done = arguments[arguments.length - 1];
       const started = performance.now();
       const check = () => {
         const images = [...document.querySelectorAll("[data-dropzone] img")];
         const loaded = images.filter((image) => image.complete && image.naturalWidth > 0).length;
         if (loaded === images.length || performance.now() - started > 5000) done({ loaded, total: images.length });
         else setTimeout(check, 50);
       };
       check();`,
    );
    expect(faces).toEqual({ loaded: 8, total: 8 });
  });

  test("a click on the stock turns the next card onto the waste", async () => {
    await game.clickStock();
    const board = await game.waitFor("the next waste card", (b) => b.waste !== "7♦");
    expect(board.waste).toBe("Q♥");
  });

  // Each drop is refused by the rules; nothing moves and the dragged card shows again.
  test.each([
    { what: "a four onto a four", card: "4♣", target: column(3) },
    { what: "a nine onto an empty foundation", card: "9♠", target: foundation(0) },
    { what: "the waste's queen onto a nine", card: "Q♥", target: column(0) },
    { what: "a card onto the waste", card: "J♣", target: wasteSlot },
  ])("an illegal drop leaves everything in place: $what", async ({ card, target }) => {
    const before = await game.board();
    await game.dragCard(card, target);
    expect(await game.board()).toEqual(before);
  });

  test("a card dragged onto a legal column moves there; the zone under the pointer is marked during the drag", async () => {
    await game.dragTo(await game.grabPoint("8♥"), await game.centre(column(0)));
    // Read after a frame: the mark follows the pointer once per frame.
    const during = await game.session.executeAsync<{ hovered: string[]; hidden: boolean; layer: string[] }>(
      `const done = arguments[arguments.length - 1];
       requestAnimationFrame(() => {
         const layer = document.querySelector("[data-drag-layer]");
         done({
           hovered: [...document.querySelectorAll(".dropzone-hover")].map((zone) => zone.dataset.dropzone + zone.dataset.column),
           hidden: !document.querySelector('[data-dropzone="tableau"] img[alt="8♥"]'),
           layer: [...layer.querySelectorAll("img")].filter((image) => image.style.display !== "none").map((image) => image.src),
         });
       });`,
    );
    expect(during.hovered).toEqual(["tableau0"]);
    expect(during.hidden).toBe(true);
    expect(during.layer).toEqual([expect.stringMatching(/\/cards\/8H\.svg$/)]);
    await game.release();

    const board = await game.board();
    expect(board.columns[0]).toEqual(["9♠", "8♥"]);
    expect(board.columns[1]).toEqual(["▒"]);
    expect(board.dragLeftovers).toEqual([]);
  });

  test("a click on a face-down top card turns it", async () => {
    await game.clickColumnTop(1);
    const board = await game.waitFor("the turned card", (b) => b.columns[1]?.[0] !== "▒");
    expect(board.columns[1]).toEqual(["10♦"]);
  });

  test("a run dragged by its lowest card moves back as a whole", async () => {
    await game.dragCard("9♠", column(1));
    const board = await game.board();
    expect(board.columns[0]).toEqual([]);
    expect(board.columns[1]).toEqual(["10♦", "9♠", "8♥"]);
    expect(board.dragLeftovers).toEqual([]);
  });
});

describe("hint", () => {
  interface Marks {
    cards: string[];
    targets: string[];
  }

  // The marks as drawn: a 4 px red border on the card, a 4 px red outline on the target.
  const readMarks = `
    const red = getComputedStyle(document.querySelector('[data-foundation="1"] span')).color;
    const cards = [...document.querySelectorAll("[data-dropzone] img")]
      .map((image) => image.parentElement)
      .filter((box) => {
        const style = getComputedStyle(box);
        return style.borderTopWidth === "4px" && style.borderTopStyle === "solid" && style.borderTopColor === red;
      })
      .map((box) => box.querySelector("img").alt);
    const targets = [...document.querySelectorAll('[data-dropzone="tableau"], [data-dropzone="foundation"]')]
      .filter((zone) => {
        const style = getComputedStyle(zone);
        return style.outlineWidth === "4px" && style.outlineStyle === "solid" && style.outlineColor === red;
      })
      .map((zone) => zone.dataset.dropzone + (zone.dataset.column ?? zone.dataset.foundation));
    return { cards, targets };`;

  test("Hint marks a card and its target, and both marks go after 1.5 s", async () => {
    // Deck order: the ace of spades lies alone in column 0.
    const game = await Game.open(driver, 0.9999999);
    try {
      const marks = () => game.session.execute<Marks>(readMarks);
      expect(await marks()).toEqual({ cards: [], targets: [] });

      await game.clickButton("Hint");
      const shownAt = Date.now();
      expect(await marks()).toEqual({ cards: ["A♠"], targets: ["foundation0"] });

      let cleared: Marks;
      do {
        await new Promise((r) => setTimeout(r, 50));
        cleared = await marks();
      } while (cleared.cards.length > 0 && Date.now() - shownAt < 5_000);
      const shownFor = Date.now() - shownAt;
      expect(cleared).toEqual({ cards: [], targets: [] });
      // The click's own round trip comes before shownAt, the last poll after the timer.
      expect(shownFor).toBeGreaterThan(1_300);
      expect(shownFor).toBeLessThan(2_500);
    } finally {
      await game.close();
    }
  });
});
