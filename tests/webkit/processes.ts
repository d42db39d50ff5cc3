// The game's processes as the system lists them, and the web process that
// draws a game (with its start time, as a pid can be reused) and its memory.
// The web engine's helpers are found by their names, cut by the system to 15
// characters ("WebKitWebProces", "WebKitNetworkPr").
import { descendants, environmentOf, processEntry, pssKiB, stillRunning, type Proc } from "../support/procfs";

export { descendants, stillRunning, type Proc };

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
    return pssKiB(this.pid);
  }

  /** The environment it was started with. */
  environment(): Map<string, string> {
    return environmentOf(this.pid);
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
  const entry = processEntry(pid);
  if (entry === undefined) throw new Error(`web process ${pid} ended while it was looked up`);
  return new WebProcess(pid, entry.startTime);
}
