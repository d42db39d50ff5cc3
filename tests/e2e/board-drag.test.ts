// Dragging cards with the real pointer: which drops the board accepts, what
// the floating layer shows, and that following the pointer touches nothing
// but the layer's transform.
import type { Page } from "playwright-core";
import { describe, expect, test } from "vitest";
import { drawsWith, tableauPosition, wastePosition } from "./boardDeals";
import {
  cardBox,
  centre,
  closeBoard,
  column,
  columnCards,
  dragCard,
  foundation,
  foundationTop,
  grabPoint,
  layerState,
  openBoard,
  press,
  wasteCardId,
  wasteSlot,
} from "./boardPage";
import { useBrowserSession } from "./session";

const session = useBrowserSession();

// Column tops 9♠ 8♥ 7♣ 6♦ 5♠ 8♦ K♥ and Q♣ on the waste: the first five build
// one run down from 9♠, and 8♦ takes a run from its middle.
const runsDeal = drawsWith({
  [tableauPosition(0)]: "9♠",
  [tableauPosition(1)]: "8♥",
  [tableauPosition(2)]: "7♣",
  [tableauPosition(3)]: "6♦",
  [tableauPosition(4)]: "5♠",
  [tableauPosition(5)]: "8♦",
  [tableauPosition(6)]: "K♥",
  [wastePosition()]: "Q♣",
});

// A♠ alone in column 0, 2♠ and A♥ to make a run whose first card fits a
// foundation, and K♦ for the column that A♠ leaves empty.
const foundationDeal = drawsWith({
  [tableauPosition(0)]: "A♠",
  [tableauPosition(1)]: "2♠",
  [tableauPosition(2)]: "A♥",
  [tableauPosition(3)]: "K♦",
});

/** A point in a column's box well below its cards, near the bottom of the tableau row. */
async function belowCards(page: Page, index: number) {
  const box = await column(page, index).boundingBox();
  if (box === null) throw new Error("column not visible");
  return { x: box.x + box.width / 2, y: box.y + box.height - 6 };
}

/** Builds 9♠ 8♥ 7♣ 6♦ 5♠ in column 0. */
async function buildRun(page: Page) {
  // 8♥ is let go far below 9♠: the column's box reaches down the whole row.
  await dragCard(page, "8♥", await belowCards(page, 0));
  for (const id of ["7♣", "6♦", "5♠"]) await dragCard(page, id, column(page, 0));
  expect(await columnCards(page, 0)).toEqual(["9♠", "8♥", "7♣", "6♦", "5♠"]);
}

// The mouse's pointer id, taken from the page's own pointer-down.
async function pointerIdOf(page: Page): Promise<number> {
  return page.evaluate(() => (window as unknown as { lastPointerId: number }).lastPointerId);
}

async function trackPointerIds(page: Page) {
  await page.evaluate(() =>
    window.addEventListener(
      "pointerdown",
      (event) => ((window as unknown as { lastPointerId: number }).lastPointerId = event.pointerId),
      true,
    ),
  );
}

const outside = { x: 3, y: 3 };

describe("drops", () => {
  test("cards build down in alternating colours and a run moves from the middle of a column", async () => {
    const page = await openBoard(session.browser, session.server.url, { draws: runsDeal });
    await buildRun(page);
    // The uncovered cards stay face down until clicked.
    expect(await columnCards(page, 1)).toEqual(["▒"]);

    // The third of five: it goes with the two above it.
    await dragCard(page, "7♣", column(page, 5));
    expect(await columnCards(page, 0)).toEqual(["9♠", "8♥"]);
    expect(await columnCards(page, 5)).toEqual(["▒", "▒", "▒", "▒", "▒", "8♦", "7♣", "6♦", "5♠"]);

    // A face-down top card takes a click to turn, and only the top one turns.
    await column(page, 1).locator(":scope > div > div").last().click();
    expect((await columnCards(page, 1))[0]).not.toBe("▒");
    await column(page, 5).locator(":scope > div > div").first().click({ position: { x: 20, y: 6 } });
    expect((await columnCards(page, 5))[0]).toBe("▒");
    await closeBoard(page);
  });

  test("an ace goes only to its own slot, a run never to a foundation, a king to an empty column", async () => {
    const page = await openBoard(session.browser, session.server.url, { draws: foundationDeal });
    await dragCard(page, "A♠", foundation(page, 1));
    expect(await columnCards(page, 0)).toEqual(["A♠"]);
    expect(await foundationTop(page, 1)).toBe("♥");

    await dragCard(page, "A♠", foundation(page, 0));
    expect(await foundationTop(page, 0)).toBe("A♠");
    expect(await columnCards(page, 0)).toEqual([]);

    // 2♠ would fit on A♠, but not with A♥ lying on it.
    await dragCard(page, "A♥", column(page, 1));
    expect(await columnCards(page, 1)).toEqual(["▒", "2♠", "A♥"]);
    await dragCard(page, "2♠", foundation(page, 0));
    expect(await columnCards(page, 1)).toEqual(["▒", "2♠", "A♥"]);
    expect(await foundationTop(page, 0)).toBe("A♠");

    // The empty column is still a drop zone of full card width; only a king lands.
    await dragCard(page, "A♥", column(page, 0));
    expect(await columnCards(page, 0)).toEqual([]);
    await dragCard(page, "K♦", column(page, 0));
    expect(await columnCards(page, 0)).toEqual(["K♦"]);
    expect(await columnCards(page, 3)).toEqual(["▒", "▒", "▒"]);

    // A foundation's cards cannot be picked up.
    await dragCard(page, "A♥", foundation(page, 1));
    await press(page, await centre(foundation(page, 1)));
    expect((await layerState(page))?.display).toBe("none");
    await page.mouse.move(outside.x, outside.y);
    await page.mouse.up();
    expect(await foundationTop(page, 1)).toBe("A♥");
    await closeBoard(page);
  });

  test("a press and release in place and a release outside every zone put the cards back", async () => {
    const page = await openBoard(session.browser, session.server.url, { draws: runsDeal });
    const at = await grabPoint(cardBox(page, "8♥"));
    await press(page, at);
    await page.mouse.up();
    expect(await columnCards(page, 1)).toEqual(["▒", "8♥"]);

    await dragCard(page, "8♥", outside);
    expect(await columnCards(page, 1)).toEqual(["▒", "8♥"]);
    expect(await page.locator(".dropzone-hover").count()).toBe(0);
    expect((await layerState(page))?.display).toBe("none");

    // The waste slot is marked under the pointer but takes nothing.
    await dragCard(page, "Q♣", wasteSlot(page));
    await dragCard(page, "8♥", wasteSlot(page));
    expect(await wasteCardId(page)).toBe("Q♣");
    expect(await columnCards(page, 1)).toEqual(["▒", "8♥"]);
    await closeBoard(page);
  });
});

describe("the floating layer", () => {
  test("it covers the pressed card, hides the dragged cards in their pile and reuses its images", async () => {
    const page = await openBoard(session.browser, session.server.url, { draws: runsDeal });
    await buildRun(page);

    const nine = await cardBox(page, "9♠").boundingBox();
    if (nine === null) throw new Error("9♠ not visible");
    await press(page, { x: nine.x + 30, y: nine.y + 10 });
    let layer = await layerState(page);
    expect(layer?.transform).toBe(`translate3d(${nine.x}px, ${nine.y}px, 0px)`);
    expect(layer?.shown).toEqual(["/cards/9S.svg", "/cards/8H.svg", "/cards/7C.svg", "/cards/6D.svg", "/cards/5S.svg"]);
    expect(await columnCards(page, 0)).toEqual([]);
    await page.mouse.move(outside.x, outside.y, { steps: 3 });
    await page.mouse.up();
    expect(await columnCards(page, 0)).toEqual(["9♠", "8♥", "7♣", "6♦", "5♠"]);

    await press(page, await grabPoint(cardBox(page, "7♣")));
    await page.mouse.move(outside.x, outside.y, { steps: 3 });
    layer = await layerState(page);
    expect(layer?.images).toBe(5);
    expect(layer?.shown).toEqual(["/cards/7C.svg", "/cards/6D.svg", "/cards/5S.svg"]);
    expect(await columnCards(page, 0)).toEqual(["9♠", "8♥"]);
    await page.mouse.up();

    await press(page, await grabPoint(cardBox(page, "8♦")));
    layer = await layerState(page);
    expect(layer?.images).toBe(5);
    expect(layer?.shown).toEqual(["/cards/8D.svg"]);
    await page.mouse.up();
    expect((await layerState(page))?.display).toBe("none");
    await closeBoard(page);
  });

  test("no two zones are ever marked at once", async () => {
    const page = await openBoard(session.browser, session.server.url, { draws: runsDeal });
    await page.evaluate(() => {
      // Replays every class change in order, so a mark added before the old
      // one is removed shows even when both happen in one event.
      const w = window as unknown as { markLog: { records: MutationRecord[] } };
      w.markLog = { records: [] };
      new MutationObserver((records) => w.markLog.records.push(...records)).observe(document.body, {
        subtree: true,
        attributes: true,
        attributeFilter: ["class"],
        attributeOldValue: true,
      });
    });
    await press(page, await grabPoint(cardBox(page, "Q♣")));
    // Hops straight from the edge of one zone into the next, with no bare
    // felt between, and on across the board.
    const path = [wasteSlot(page), foundation(page, 0), foundation(page, 1), foundation(page, 3), column(page, 6), column(page, 5), column(page, 4), column(page, 3), column(page, 0)];
    for (const [i, zone] of path.entries()) {
      const box = await zone.boundingBox();
      if (box === null) throw new Error("zone not visible");
      const y = box.y + Math.min(40, box.height / 2);
      const entry = i === 0 ? box.x + box.width / 2 : i <= 3 ? box.x + 4 : box.x + box.width - 4;
      await page.mouse.move(entry, y, { steps: 1 });
      const exit = i < 3 ? box.x + box.width - 4 : box.x + 4;
      await page.mouse.move(exit, y, { steps: 3 });
    }
    const back = await centre(wasteSlot(page));
    await page.mouse.move(back.x, back.y, { steps: 12 });
    await page.mouse.up();

    const { most, zones } = await page.evaluate(() => {
      const { records } = (window as unknown as { markLog: { records: MutationRecord[] } }).markLog;
      const marked = (className: string | null) => (className ?? "").split(/\s+/).includes("dropzone-hover");
      const now = new Map<Element, boolean>();
      const zones = new Set<string>();
      let most = 0;
      records.forEach((record, i) => {
        const target = record.target as Element;
        const later = records.slice(i + 1).find((r) => r.target === target);
        const value = later ? later.oldValue : target.getAttribute("class");
        now.set(target, marked(value));
        if (marked(value)) zones.add(`${target.getAttribute("data-dropzone")}${target.getAttribute("data-column") ?? target.getAttribute("data-foundation") ?? ""}`);
        most = Math.max(most, [...now.values()].filter(Boolean).length);
      });
      return { most, zones: [...zones] };
    });
    expect(most).toBe(1);
    expect(zones).toEqual(expect.arrayContaining(["foundation0", "foundation3", "tableau6", "tableau0", "waste"]));
    expect(await page.locator(".dropzone-hover").count()).toBe(0);
    await closeBoard(page);
  });

  test("following the pointer changes nothing but the layer's transform, once per frame", async () => {
    const page = await openBoard(session.browser, session.server.url, { draws: runsDeal });
    await trackPointerIds(page);
    const five = await cardBox(page, "5♠").boundingBox();
    if (five === null) throw new Error("5♠ not visible");
    const start = { x: five.x + 20, y: five.y + 8 };
    await press(page, start);
    await page.mouse.move(start.x, start.y + 20, { steps: 2 });
    await expect.poll(() => column(page, 4).getAttribute("class")).toContain("dropzone-hover");

    await page.evaluate(() => {
      const w = window as unknown as { watch: { records: MutationRecord[]; frames: number; stop: boolean } };
      w.watch = { records: [], frames: 0, stop: false };
      new MutationObserver((records) => w.watch.records.push(...records)).observe(document.documentElement, {
        subtree: true,
        childList: true,
        attributes: true,
        attributeOldValue: true,
        characterData: true,
      });
      const tick = () => {
        w.watch.frames++;
        if (!w.watch.stop) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    // Down the column 4 zone, which stretches the whole tableau row.
    await page.mouse.move(start.x + 10, start.y + 120, { steps: 40 });
    await page.waitForTimeout(100);

    const real = await page.evaluate(() => {
      const w = window as unknown as { watch: { records: MutationRecord[]; frames: number; stop: boolean } };
      w.watch.stop = true;
      const records = w.watch.records.splice(0);
      const layer = records[0]?.target as HTMLElement | undefined;
      const strip = (style: string | null) => (style ?? "").replace(/transform:[^;]*;?/, "").trim();
      return {
        count: records.length,
        onLayerOnly: records.every(
          (r) => r.type === "attributes" && r.attributeName === "style" && r.target === layer && layer?.hasAttribute("data-drag-layer"),
        ),
        onlyTransform: records.every((r) => strip(r.oldValue) === strip((r.target as Element).getAttribute("style"))),
        frames: w.watch.frames,
      };
    });
    expect(real.count).toBeGreaterThan(5);
    expect(real.onLayerOnly).toBe(true);
    expect(real.onlyTransform).toBe(true);
    expect(real.count).toBeLessThanOrEqual(real.frames + 1);

    // A burst of moves inside one task: the layer moves once, to the last point.
    const pointerId = await pointerIdOf(page);
    const box = await column(page, 4).boundingBox();
    if (box === null) throw new Error("column not visible");
    const burst = await page.evaluate(
      async ({ pointerId, x, y }) => {
        const layer = document.querySelector("[data-drag-layer]") as HTMLElement;
        const seen: MutationRecord[] = [];
        const observer = new MutationObserver((records) => seen.push(...records));
        observer.observe(layer, { attributes: true, attributeFilter: ["style"] });
        for (let i = 1; i <= 40; i++) {
          window.dispatchEvent(new PointerEvent("pointermove", { pointerId, clientX: x, clientY: y + i, bubbles: true }));
        }
        const beforeFrame = layer.style.transform;
        await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
        seen.push(...observer.takeRecords());
        observer.disconnect();
        return { writes: seen.length, beforeFrame, after: layer.style.transform };
      },
      { pointerId, x: box.x + box.width / 2, y: box.y + 130 },
    );
    expect(burst.writes).toBe(1);
    expect(burst.after).not.toBe(burst.beforeFrame);
    const [x, y] = (/translate3d\(([-\d.]+)px, ([-\d.]+)px, 0px\)/.exec(burst.after) ?? []).slice(1).map(Number);
    expect(x).toBeCloseTo(box.x + box.width / 2 - 20, 3);
    expect(y).toBeCloseTo(box.y + 170 - 8, 3);

    await page.mouse.move(outside.x, outside.y);
    await page.mouse.up();
    expect(await columnCards(page, 4)).toEqual(["▒", "▒", "▒", "▒", "5♠"]);
    await closeBoard(page);
  });

  test("moves between two frames: the mark follows the last one, and a release among them drops where it is", async () => {
    const page = await openBoard(session.browser, session.server.url, { draws: runsDeal });
    await trackPointerIds(page);
    await press(page, await grabPoint(cardBox(page, "8♥")));
    await page.mouse.move(outside.x, outside.y, { steps: 2 });
    const pointerId = await pointerIdOf(page);
    const [nine, eight, six] = await Promise.all([centre(column(page, 0)), centre(column(page, 5)), centre(column(page, 3))]);

    // Within one task, so no frame runs between the events.
    const burst = (points: { x: number; y: number }[], release: boolean) =>
      page.evaluate(
        async ({ points, release, pointerId }) => {
          const marked = () =>
            [...document.querySelectorAll(".dropzone-hover")].map((zone) => zone.getAttribute("data-column"));
          for (const { x, y } of points) {
            window.dispatchEvent(new PointerEvent("pointermove", { pointerId, clientX: x, clientY: y, bubbles: true }));
          }
          const last = points[points.length - 1]!;
          if (release) {
            window.dispatchEvent(new PointerEvent("pointerup", { pointerId, clientX: last.x, clientY: last.y, bubbles: true }));
          }
          const beforeFrame = marked();
          await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
          return { beforeFrame, afterFrame: marked() };
        },
        { points, release, pointerId },
      );

    expect(await burst([nine, eight, six], false)).toEqual({ beforeFrame: [], afterFrame: ["3"] });
    // 8♥ fits only on 9♠: the release over column 0 moves it, though no
    // frame has marked that column.
    expect(await burst([eight, six, nine], true)).toEqual({ beforeFrame: [], afterFrame: [] });
    expect(await columnCards(page, 0)).toEqual(["9♠", "8♥"]);
    expect(await columnCards(page, 1)).toEqual(["▒"]);
    expect((await layerState(page))?.display).toBe("none");
    await page.mouse.up();
    await closeBoard(page);
  });
});

describe("drags that end without a release", () => {
  test.each([
    { ending: "pointercancel", end: "cancel" },
    { ending: "the window losing focus", end: "blur" },
  ])("$ending puts the cards back and moves nothing", async ({ end }) => {
    const page = await openBoard(session.browser, session.server.url, { draws: runsDeal });
    await trackPointerIds(page);
    await press(page, await grabPoint(cardBox(page, "8♥")));
    const target = await centre(column(page, 0));
    await page.mouse.move(target.x, target.y, { steps: 4 });
    expect(await columnCards(page, 1)).toEqual(["▒"]);

    const pointerId = await pointerIdOf(page);
    await page.evaluate(
      ({ end, pointerId }) =>
        window.dispatchEvent(
          end === "cancel" ? new PointerEvent("pointercancel", { pointerId, bubbles: true }) : new FocusEvent("blur"),
        ),
      { end, pointerId },
    );
    expect(await columnCards(page, 1)).toEqual(["▒", "8♥"]);
    expect(await page.locator(".dropzone-hover").count()).toBe(0);
    expect((await layerState(page))?.display).toBe("none");

    // The button's later release over the target is no drop any more.
    await page.mouse.up();
    expect(await columnCards(page, 0)).toEqual(["9♠"]);
    expect(await columnCards(page, 1)).toEqual(["▒", "8♥"]);
    await closeBoard(page);
  });

  test("a second pointer neither starts another drag nor ends the running one", async () => {
    const page = await openBoard(session.browser, session.server.url, { draws: runsDeal });
    await trackPointerIds(page);
    await press(page, await grabPoint(cardBox(page, "8♥")));
    const target = await centre(column(page, 0));
    await page.mouse.move(target.x, target.y, { steps: 4 });
    const own = await pointerIdOf(page);

    const seven = await centre(cardBox(page, "7♣"));
    await page.evaluate(
      ({ other, seven }) => {
        const card = document.elementFromPoint(seven.x, seven.y) as Element;
        const init = { pointerId: other, clientX: seven.x, clientY: seven.y, bubbles: true, cancelable: true };
        card.dispatchEvent(new PointerEvent("pointerdown", init));
        window.dispatchEvent(new PointerEvent("pointerup", init));
      },
      { other: own + 7, seven },
    );
    expect(await columnCards(page, 2)).toEqual(["▒", "▒", "7♣"]);
    const layer = await layerState(page);
    expect(layer?.display).toBe("block");
    expect(layer?.shown).toEqual(["/cards/8H.svg"]);

    await page.mouse.up();
    expect(await columnCards(page, 0)).toEqual(["9♠", "8♥"]);
    await closeBoard(page);
  });
});
