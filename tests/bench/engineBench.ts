// Engine figures in Node: the time of one moveCards, undo and findHint call
// on a mid-game board, and the heap that a 10,000-entry history holds.
// Prints the figures as JSON on stdout; run by tests/bench/run.ts in a
// process of its own so that its heap figures start from a quiet heap.
import { setFlagsFromString } from "node:v8";
import { runInNewContext } from "node:vm";
import {
  createGameStore,
  dealGame,
  type Card,
  type GameStore,
  type Hint,
  type MoveRequest,
} from "../../web/engine";
import { summarise, type Figure } from "./figures";
import { seeded } from "../support/seeded.mjs";

const section = "engine";
const runs = Number(process.env.BENCH_ENGINE_RUNS ?? 7);
const callsPerRun = Number(process.env.BENCH_ENGINE_CALLS ?? 2000);
const historyEntries = 10_000;

setFlagsFromString("--expose-gc");
const gc = runInNewContext("gc") as () => void;


function requestFor(store: GameStore, hint: Hint): MoveRequest {
  const state = store.getState();
  const to = hint.to.type === "tableau" ? { type: "tableau" as const, column: hint.to.column } : hint.to;
  if (hint.from.type === "waste") {
    return { cards: [state.stock[state.stockIndex] as Card], from: { type: "waste" }, to };
  }
  const column = state.tableau[hint.from.column] as readonly Card[];
  const cardId = hint.from.cardId;
  const cards = column.slice(column.findIndex((card) => card.id === cardId));
  return { cards, from: { type: "tableau", column: hint.from.column }, to };
}

function turnUncoveredCards(store: GameStore): void {
  store.getState().tableau.forEach((column, index) => {
    const top = column[column.length - 1];
    if (top !== undefined && !top.faceUp) store.getState().flipTopTableauCard(index);
  });
}

/**
 * Plays a seeded game with the hint finder until it has a history of some
 * length and a legal move left: a board with cards on the foundations, runs
 * in the columns and a part-drawn stock.
 */
function midGame(): { store: GameStore; move: MoveRequest; moveKind: string } {
  for (let seed = 1; seed < 200; seed++) {
    const store = createGameStore({ setTimeout: () => 0 });
    store.getState().initializeGame(dealGame(seeded(seed)));
    const tried = new Set<string>();
    for (let step = 0; step < 400 && store.getState().history.length < 40; step++) {
      turnUncoveredCards(store);
      const hint = store.getState().findHint();
      const key = hint && `${hint.from.cardId}>${hint.to.type}${"column" in hint.to ? hint.to.column : hint.to.foundation}`;
      if (hint && key && !tried.has(key)) {
        // A run moved back and forth between two columns is no progress.
        tried.add(key);
        store.getState().moveCards(requestFor(store, hint));
      } else if (store.getState().stockIndex > 0) {
        store.getState().nextStockCard();
      } else {
        store.getState().resetStockCycle();
      }
    }
    turnUncoveredCards(store);
    const state = store.getState();
    const onFoundations = state.foundations.reduce((sum, slot) => sum + slot.length, 0);
    const hint = state.findHint();
    if (state.history.length >= 40 && onFoundations >= 4 && hint !== null) {
      return { store, move: requestFor(store, hint), moveKind: `${hint.from.type} to ${hint.to.type}` };
    }
  }
  throw new Error("no seed gave a mid-game board");
}

/** Median cost of reading the clock twice, taken off every timed call. */
function clockOverheadNs(): number {
  const samples: number[] = [];
  for (let i = 0; i < 5000; i++) {
    const start = process.hrtime.bigint();
    samples.push(Number(process.hrtime.bigint() - start));
  }
  samples.sort((a, b) => a - b);
  return samples[samples.length >> 1]!;
}

/** Mean µs of one call per run; `reset` runs untimed before every call. */
function timeCalls(reset: () => void, call: () => void, overheadNs: number): number[] {
  const means: number[] = [];
  for (let run = -1; run < runs; run++) {
    let total = 0;
    for (let i = 0; i < callsPerRun; i++) {
      reset();
      const start = process.hrtime.bigint();
      call();
      total += Number(process.hrtime.bigint() - start) - overheadNs;
    }
    if (run >= 0) means.push(total / callsPerRun / 1000); // run -1 warms the JIT
  }
  return means;
}

/** The store being measured; the only reference that keeps it alive. */
let held: GameStore | null = null;

function fillHistory(seed: number): void {
  const store = createGameStore({ setTimeout: () => 0 });
  store.getState().initializeGame(dealGame(seeded(seed)));
  for (let i = 0; i < historyEntries; i++) {
    const state = store.getState();
    if (state.stockIndex > 0) state.nextStockCard();
    else state.resetStockCycle();
  }
  if (store.getState().history.length !== historyEntries) throw new Error("history did not grow as expected");
  held = store;
}

function heapAfterGc(): number {
  gc();
  gc();
  return process.memoryUsage().heapUsed;
}

/**
 * Heap retained by a store whose history holds 10,000 entries: used heap with
 * the store held, less used heap once it is dropped. Comparing before and
 * after the clicks instead would count whatever garbage of earlier work a
 * collection happens to leave for later.
 */
function historyHeapBytes(): number[] {
  const retained: number[] = [];
  for (let run = 1; run <= 3; run++) {
    fillHistory(run);
    const withStore = heapAfterGc();
    held = null;
    retained.push(withStore - heapAfterGc());
  }
  return retained;
}

function main(): void {
  const { store, move, moveKind } = midGame();
  const board = store.getState();
  const overhead = clockOverheadNs();
  const reset = () => store.setState(board, true);
  const note = `mid-game board, ${board.history.length} history entries; ${callsPerRun} calls a run`;

  const figures: Figure[] = [
    summarise(section, "moveCards per call", "µs", timeCalls(reset, () => store.getState().moveCards(move), overhead), `${note}; a legal ${moveKind} move`),
    summarise(section, "undo per call", "µs", timeCalls(reset, () => store.getState().undo(), overhead), note),
    summarise(section, "findHint per call", "µs", timeCalls(() => {}, () => store.getState().findHint(), overhead), note),
  ];
  const heap = historyHeapBytes();
  figures.push(
    summarise(section, "heap of a 10,000-entry history", "bytes", heap, "store after a deal and 10,000 stock clicks; heapUsed after gc, held less dropped"),
    summarise(section, "heap per history entry", "bytes", heap.map((bytes) => bytes / historyEntries)),
  );
  process.stdout.write(JSON.stringify(figures) + "\n");
}

main();
