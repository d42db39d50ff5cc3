// The game's processes as the system lists them: who started whom, and which
// still run. The web engine's helpers are found by their names, cut by the
// system to 15 characters ("WebKitWebProces", "WebKitNetworkPr").
import { readdirSync, readFileSync } from "node:fs";

export interface Proc {
  pid: number;
  name: string;
}

export function processTable(): { pid: number; ppid: number; name: string; state: string }[] {
  const table = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "latin1");
      // pid (comm) state ppid …; comm may itself hold spaces and parentheses.
      const close = stat.lastIndexOf(")");
      const [state, ppid] = stat.slice(close + 2).split(" ");
      table.push({ pid: Number(entry), ppid: Number(ppid), name: stat.slice(stat.indexOf("(") + 1, close), state: state as string });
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
