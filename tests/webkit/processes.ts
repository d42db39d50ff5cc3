// The game's processes as the system lists them: who started whom, which
// still run, and the web process that draws a game (with its start time, as
// a pid can be reused) and its memory. The web engine's helpers are found by
// their names, cut by the system to 15 characters ("WebKitWebProces",
// "WebKitNetworkPr").
import { readdirSync, readFileSync } from "node:fs";

export interface Proc {
  pid: number;
  name: string;
}

interface ProcessEntry {
  pid: number;
  ppid: number;
  name: string;
  state: string;
  /** Clock ticks after boot at which the process started. */
  startTime: number;
}

export function processTable(): ProcessEntry[] {
  const table = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "latin1");
      // pid (comm) state ppid …; comm may itself hold spaces and parentheses.
      const close = stat.lastIndexOf(")");
      const fields = stat.slice(close + 2).split(" ");
      table.push({
        pid: Number(entry),
        ppid: Number(fields[1]),
        name: stat.slice(stat.indexOf("(") + 1, close),
        state: fields[0] as string,
        // Field 22 of the line, the start time, is the 20th after comm.
        startTime: Number(fields[19]),
      });
    } catch {
      // gone while we looked
    }
  }
  return table;
}

/** Every live process started, directly or not, by `pid`. */
export function descendants(pid: number): Proc[] {
  const table = processTable();
  const found: Proc[] = [];
  const parents = new Set([pid]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const proc of table) {
      if (parents.has(proc.ppid) && !parents.has(proc.pid)) {
        parents.add(proc.pid);
        found.push({ pid: proc.pid, name: proc.name });
        grew = true;
      }
    }
  }
  return found;
}

/** Which of `procs` still run (a zombie or a reused pid with another name does not). */
export function stillRunning(procs: Proc[]): Proc[] {
  const live = new Map(processTable().filter((p) => p.state !== "Z").map((p) => [p.pid, p.name]));
  return procs.filter((proc) => live.get(proc.pid) === proc.name);
}

/** The running web-content processes below `pid` (the page's engine). */
export function webProcesses(pid: number): Proc[] {
  return stillRunning(descendants(pid).filter((proc) => proc.name === "WebKitWebProces"));
}

export class WebProcess {
  constructor(
    readonly pid: number,
    /** Clock ticks after boot at which it started: with the pid, which process this is. */
    readonly startTime: number,
  ) {}

  /** Whether `other` is this very process, not another that got its pid. */
  same(other: WebProcess): boolean {
    return other.pid === this.pid && other.startTime === this.startTime;
  }

  /** Its proportional set size now, in KiB. */
  pssKiB(): number {
    const match = /^Pss:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${this.pid}/smaps_rollup`, "latin1"));
    if (match === null) throw new Error(`no Pss in /proc/${this.pid}/smaps_rollup`);
    return Number(match[1]);
  }

  /** The environment it was started with. */
  environment(): Map<string, string> {
    const entries = readFileSync(`/proc/${this.pid}/environ`, "latin1").split("\0").filter(Boolean);
    return new Map(entries.map((entry) => [entry.slice(0, entry.indexOf("=")), entry.slice(entry.indexOf("=") + 1)]));
  }

  describe(): string {
    return `web process ${this.pid} (started at tick ${this.startTime})`;
  }
}

/** The one web process started, directly or not, by `ancestor`. */
export function webProcessOf(ancestor: number): WebProcess {
  const found = webProcesses(ancestor);
  if (found.length !== 1) throw new Error(`expected one web process under ${ancestor}, found ${found.length}`);
  const pid = (found[0] as Proc).pid;
  const entry = processTable().find((proc) => proc.pid === pid);
  if (entry === undefined) throw new Error(`web process ${pid} ended while it was looked up`);
  return new WebProcess(pid, entry.startTime);
}
