// @vitest-environment jsdom
// Drop zones: the markup every pile view writes, and what a drop on a marked
// element is read back as. The browser suites select piles by these exact
// attributes, and a zone read wrongly moves cards to the wrong pile.
import { describe, expect, test, vi } from "vitest";
import type { PileRef } from "../engine";
import { dropZoneAt, dropZoneAttributes, pileOfZone } from "./dropZone";

function zone(attributes: Record<string, string>): Element {
  const element = document.createElement("div");
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  return element;
}

describe("dropZoneAttributes", () => {
  test.each<[PileRef, Record<string, unknown>]>([
    [{ type: "tableau", column: 0 }, { "data-dropzone": "tableau", "data-column": 0 }],
    [{ type: "tableau", column: 6 }, { "data-dropzone": "tableau", "data-column": 6 }],
    [{ type: "foundation", foundation: 3 }, { "data-dropzone": "foundation", "data-foundation": 3 }],
    [{ type: "waste" }, { "data-dropzone": "waste" }],
  ])("%o is marked %o", (pile, attributes) => {
    expect(dropZoneAttributes(pile)).toEqual(attributes);
  });
});

describe("pileOfZone", () => {
  test.each<[string, Record<string, string>, PileRef | undefined]>([
    ["the first column", { "data-dropzone": "tableau", "data-column": "0" }, { type: "tableau", column: 0 }],
    ["the last column", { "data-dropzone": "tableau", "data-column": "6" }, { type: "tableau", column: 6 }],
    ["the first slot", { "data-dropzone": "foundation", "data-foundation": "0" }, { type: "foundation", foundation: 0 }],
    ["the last slot", { "data-dropzone": "foundation", "data-foundation": "3" }, { type: "foundation", foundation: 3 }],
    ["the waste", { "data-dropzone": "waste" }, { type: "waste" }],
    // An index meant for another pile is not read as this pile's.
    ["the waste with a stray column", { "data-dropzone": "waste", "data-column": "2" }, { type: "waste" }],
    ["a column without its index", { "data-dropzone": "tableau" }, undefined],
    ["a column with a slot's index", { "data-dropzone": "tableau", "data-foundation": "1" }, undefined],
    ["a slot without its index", { "data-dropzone": "foundation" }, undefined],
    ["a column past the last", { "data-dropzone": "tableau", "data-column": "7" }, undefined],
    ["a slot past the last", { "data-dropzone": "foundation", "data-foundation": "4" }, undefined],
    ["a negative column", { "data-dropzone": "tableau", "data-column": "-1" }, undefined],
    ["a fractional column", { "data-dropzone": "tableau", "data-column": "1.5" }, undefined],
    ["an empty index", { "data-dropzone": "tableau", "data-column": "" }, undefined],
    ["a garbage index", { "data-dropzone": "foundation", "data-foundation": "two" }, undefined],
    ["an index with spaces", { "data-dropzone": "tableau", "data-column": " 3" }, undefined],
    ["an unknown zone type", { "data-dropzone": "stock", "data-column": "0" }, undefined],
    ["a zone type in other case", { "data-dropzone": "Tableau", "data-column": "0" }, undefined],
    ["no zone mark", { "data-column": "0" }, undefined],
  ])("%s", (_, attributes, pile) => {
    expect(pileOfZone(zone(attributes))).toEqual(pile);
  });

  test("reads back every pile the views mark", () => {
    const piles: PileRef[] = [
      ...Array.from({ length: 7 }, (_, column) => ({ type: "tableau" as const, column })),
      ...Array.from({ length: 4 }, (_, foundation) => ({ type: "foundation" as const, foundation })),
      { type: "waste" },
    ];
    for (const pile of piles) {
      const attributes = Object.fromEntries(Object.entries(dropZoneAttributes(pile)).map(([name, value]) => [name, String(value)]));
      expect(pileOfZone(zone(attributes))).toEqual(pile);
    }
  });
});

describe("dropZoneAt", () => {
  // A board in miniature: a column holding a card and its image, and a slot
  // with an inner box whose mark is empty, on a plain background.
  document.body.innerHTML = `
    <div id="board">
      <div id="column" data-dropzone="tableau" data-column="2"><div id="card"><img id="face"></div></div>
      <div id="slot" data-dropzone="foundation" data-foundation="1"><div id="unmarked" data-dropzone=""></div></div>
    </div>`;
  const byId = (id: string) => document.getElementById(id);

  test.each<[string, string | null, string | null]>([
    ["a card's image in a column", "face", "column"],
    ["a zone's own box", "column", "column"],
    ["a box marked with an empty value", "unmarked", "slot"],
    ["the background outside every zone", "board", null],
    ["nothing at all", null, null],
  ])("topmost under the point: %s", (_, topmost, zone) => {
    // jsdom lays nothing out: the hit test is the browser's, stubbed here.
    document.elementFromPoint = vi.fn(() => (topmost === null ? null : byId(topmost)));
    expect(dropZoneAt(10, 20)).toBe(zone === null ? null : byId(zone));
    expect(document.elementFromPoint).toHaveBeenCalledWith(10, 20);
  });
});
