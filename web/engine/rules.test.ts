import { describe, expect, test } from "vitest";
import { board, parseCard, storeWith, suitRun } from "./engine.fixtures";
import { isWon } from "./rules";

describe("canPlaceOnTableau", () => {
  test.each([
    ["an empty column takes a king", "", "K♥", true],
    ["an empty column refuses a queen", "", "Q♠", false],
    ["red queen on black king", "K♠", "Q♥", true],
    ["black queen on red king", "_4♣ K♦", "Q♣", true],
    ["red queen on red king", "K♥", "Q♦", false],
    ["black queen on black king", "K♣", "Q♠", false],
    ["jack on king", "K♠", "J♥", false],
    ["king on queen", "Q♥", "K♠", false],
    ["nothing on a face-down top, even when it would fit", "_7♥", "6♠", false],
    ["nothing on a face-down top under a run", "_9♣ _7♥", "6♠", false],
  ])("%s", (_, column, card, expected) => {
    const { store } = storeWith({ tableau: ["", column] });
    expect(store.getState().canPlaceOnTableau(parseCard(card), 1)).toBe(expected);
  });

  test.each([-1, 7, 1.5])("column %s does not exist", (column) => {
    const { store } = storeWith();
    expect(store.getState().canPlaceOnTableau(parseCard("K♠"), column)).toBe(false);
  });
});

describe("canPlaceOnFoundation", () => {
  test.each([
    ["A♥ on empty slot 0 (spades)", 0, "", "A♥", false],
    ["A♥ on empty slot 1 (hearts)", 1, "", "A♥", true],
    ["A♣ on empty slot 3 (clubs)", 3, "", "A♣", true],
    ["a two on an empty slot", 0, "", "2♠", false],
    ["2♥ on A♥", 1, "A♥", "2♥", true],
    ["2♦ on A♥", 1, "A♥", "2♦", false],
    ["3♥ on A♥", 1, "A♥", "3♥", false],
    ["Q♠ on K♠", 0, suitRun("♠"), "Q♠", false],
    ["slot 4 does not exist", 4, "", "A♠", false],
  ])("%s", (_, slot, pile, card, expected) => {
    const foundations = ["", "", "", ""];
    foundations[slot] = pile;
    const { store } = storeWith({ foundations });
    expect(store.getState().canPlaceOnFoundation(parseCard(card), slot)).toBe(expected);
  });
});

test("the game is won with thirteen cards on every slot, not with 51", () => {
  const full = board({ foundations: [suitRun("♠"), suitRun("♥"), suitRun("♦"), suitRun("♣")] });
  expect(isWon(full.foundations)).toBe(true);
  const short = board({ foundations: [suitRun("♠"), suitRun("♥"), suitRun("♦"), suitRun("♣", "Q")] });
  expect(isWon(short.foundations)).toBe(false);
  expect(isWon(board().foundations)).toBe(false);
});
