// Waiting until a program has done everything it was set off to do. The game
// and its engine's helpers work only in answer to something (input, a
// message from one another, a timer): once every thread of every one of them
// sleeps, none has woken between two looks, and no main loop has a timer due
// soon, nothing is in flight between them and whatever they would still do
// in answer to an earlier event has been done. A slow machine only makes
// this come later, where a fixed wait would end too soon.
import { readdirSync, readFileSync } from "node:fs";
import { descendants, processEntry } from "../support/procfs";
import { sleep } from "../support/sleep";

// poll(2) and epoll_wait(2) on x86-64, and where their timeout is.
const timedWaits = new Map([
  [7, 2],
  [232, 3],
]);

/**
 * A main loop that wakes within this many ms still has work in hand. The
 * engine's processes also keep housekeeping timers of a few seconds that
 * fire over and over; a look that finds one about to fire is simply
 * taken again.
 */
const soonestTimer = 1_000;

/** Every thread of `pids` as "tid:switches", or undefined while one is at work. */
function sleepingThreads(pids: number[]): string[] | undefined {
  const seen: string[] = [];
  for (const pid of pids) {
    let tids: string[];
    try {
      tids = readdirSync(`/proc/${pid}/task`);
    } catch {
      return undefined; // ended between two reads: not settled yet
    }
    for (const tid of tids) {
      const base = `/proc/${pid}/task/${tid}`;
      let stat: string;
      let status: string;
      try {
        stat = readFileSync(`${base}/stat`, "latin1");
        status = readFileSync(`${base}/status`, "latin1");
      } catch {
        return undefined;
      }
      const state = stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3);
      if (state === "Z" || state === "X") continue;
      if (state !== "S") return undefined;
      // Where a thread sleeps says whether a timer will wake it soon. The
      // file is readable for a process's own descendants; without it the
      // switch counts below still tell whether anything ran.
      let syscall = "";
      try {
        syscall = readFileSync(`${base}/syscall`, "latin1");
      } catch {
        // not ours to read
      }
      if (syscall.startsWith("running")) return undefined;
      const [number, ...args] = syscall.trim().split(" ");
      const timeoutArg = timedWaits.get(Number(number));
      if (timeoutArg !== undefined && args[timeoutArg] !== undefined) {
        const timeout = Number(BigInt.asIntN(32, BigInt(args[timeoutArg] as string)));
        if (timeout >= 0 && timeout < soonestTimer) return undefined;
      }
      const switches = [...status.matchAll(/ctxt_switches:\s*(\d+)/g)].reduce((sum, [, n]) => sum + Number(n), 0);
      seen.push(`${tid}:${switches}`);
    }
  }
  return seen;
}

/**
 * Resolves once `roots` and every process they started have settled: all
 * their threads asleep with no timer due soon, and none woken over `gap` ms.
 * Fails when one of `roots` ends first.
 */
export async function settled(roots: number[], what: string, timeout = 30_000, gap = 250): Promise<void> {
  const deadline = Date.now() + timeout;
  let before: string | undefined;
  for (;;) {
    for (const root of roots) {
      const state = processEntry(root)?.state;
      if (state === undefined || state === "Z") throw new Error(`${what}: process ${root} ended`);
    }
    const pids = [...new Set(roots.flatMap((root) => [root, ...descendants(root).map((proc) => proc.pid)]))];
    const now = sleepingThreads(pids)?.join(" ");
    if (now !== undefined && now === before) return;
    before = now;
    if (Date.now() > deadline) throw new Error(`${what}: the processes did not settle within ${timeout} ms`);
    await sleep(gap);
  }
}
