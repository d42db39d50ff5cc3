// Processes as Linux lists them under /proc: who started whom, which still
// run, their memory and environment. A process may end between any two
// reads, so every read of one is allowed to find it gone.
import { readdirSync, readFileSync } from "node:fs";

export interface Proc {
  pid: number;
  /** Its command name, cut by the system to 15 characters. */
  name: string;
}

export interface ProcessEntry extends Proc {
  ppid: number;
  state: string;
  /** Clock ticks after boot at which the process started. */
  startTime: number;
}

/** What the system says of `pid`, or undefined once it has ended. */
export function processEntry(pid: number): ProcessEntry | undefined {
  let stat: string;
  try {
    stat = readFileSync(`/proc/${pid}/stat`, "latin1");
  } catch {
    return undefined;
  }
  // pid (comm) state ppid …; comm may itself hold spaces and parentheses.
  const close = stat.lastIndexOf(")");
  const fields = stat.slice(close + 2).split(" ");
  return {
    pid,
    ppid: Number(fields[1]),
    name: stat.slice(stat.indexOf("(") + 1, close),
    state: fields[0] as string,
    // Field 22 of the line, the start time, is the 20th after comm.
    startTime: Number(fields[19]),
  };
}

export function processTable(): ProcessEntry[] {
  const table: ProcessEntry[] = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const entry = processEntry(Number(name));
    if (entry !== undefined) table.push(entry);
  }
  return table;
}

/** Every process started, directly or not, by `root`, nearest first. */
export function descendants(root: number): Proc[] {
  const children = new Map<number, ProcessEntry[]>();
  for (const entry of processTable()) {
    const siblings = children.get(entry.ppid) ?? [];
    siblings.push(entry);
    children.set(entry.ppid, siblings);
  }
  const found: Proc[] = [];
  const queue = [root];
  while (queue.length > 0) {
    for (const child of children.get(queue.shift()!) ?? []) {
      found.push({ pid: child.pid, name: child.name });
      queue.push(child.pid);
    }
  }
  return found;
}

/** Which of `procs` still run (a zombie or a reused pid with another name does not). */
export function stillRunning(procs: readonly Proc[]): Proc[] {
  const live = new Map(processTable().filter((p) => p.state !== "Z").map((p) => [p.pid, p.name]));
  return procs.filter((proc) => live.get(proc.pid) === proc.name);
}

/** The proportional set size of `pid` now, in KiB; throws once it has ended. */
export function pssKiB(pid: number): number {
  const match = /^Pss:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "latin1"));
  if (match === null) throw new Error(`no Pss in /proc/${pid}/smaps_rollup`);
  return Number(match[1]);
}

/** The environment `pid` was started with. */
export function environmentOf(pid: number): Map<string, string> {
  const entries = readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").filter(Boolean);
  return new Map(entries.map((entry) => [entry.slice(0, entry.indexOf("=")), entry.slice(entry.indexOf("=") + 1)]));
}
