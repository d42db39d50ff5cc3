// The web process that draws a game, found from outside through /proc: which
// one it is (a pid can be reused, so with its start time) and its memory.
import { readdirSync, readFileSync } from "node:fs";

interface Stat {
  pid: number;
  ppid: number;
  name: string;
  /** Clock ticks after boot at which the process started. */
  startTime: number;
}

function stat(pid: number): Stat | null {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, "latin1");
    // pid (comm) state ppid …; comm may itself hold spaces and parentheses.
    const close = text.lastIndexOf(")");
    const fields = text.slice(close + 2).split(" ");
    // Field 22 of the line, the start time, is the 20th after comm.
    return { pid, ppid: Number(fields[1]), name: text.slice(text.indexOf("(") + 1, close), startTime: Number(fields[19]) };
  } catch {
    return null; // gone while we looked
  }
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

  describe(): string {
    return `web process ${this.pid} (started at tick ${this.startTime})`;
  }
}

/** The one WebKit web process started, directly or not, by `ancestor`. */
export function webProcessOf(ancestor: number): WebProcess {
  const table = readdirSync("/proc")
    .filter((entry) => /^\d+$/.test(entry))
    .map((entry) => stat(Number(entry)))
    .filter((entry) => entry !== null);
  const family = new Set([ancestor]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const proc of table) {
      if (family.has(proc.ppid) && !family.has(proc.pid)) {
        family.add(proc.pid);
        grew = true;
      }
    }
  }
  // The kernel keeps 15 characters of the name.
  const found = table.filter((proc) => family.has(proc.pid) && proc.name === "WebKitWebProces");
  if (found.length !== 1) throw new Error(`expected one web process under ${ancestor}, found ${found.length}`);
  const { pid, startTime } = found[0] as Stat;
  return new WebProcess(pid, startTime);
}
