// Tells a newcomer whose Node is too old for the locked packages so, in a few
// lines, before `npm ci` fails somewhere deep inside npm or vite:
//
//   node scripts/check-node.mjs [package-lock.json] [--node-version X]
//
// Exits 0 silently when the running Node satisfies every `engines.node` range
// in the lock file, 1 with a short explanation when it does not.
// `--node-version` checks a version other than the running one.
//
// It runs before node_modules exists and on exactly the old Node it has to
// turn away, so it imports only Node's own modules and keeps to syntax Node 12
// parses: no `?.`, no `??`, no top-level await, no `node:` import prefix.

import { readFileSync, realpathSync } from "fs";
import { dirname, join } from "path";
import { fileURLToPath } from "url";

// ---- versions ---------------------------------------------------------------

const PARTIAL =
  /^v?(\d+|[xX*])(?:\.(\d+|[xX*])(?:\.(\d+|[xX*])(?:-([0-9A-Za-z.-]+))?(?:\+[0-9A-Za-z.-]+)?)?)?$/;

function isWild(part) {
  return part === undefined || part === "x" || part === "X" || part === "*";
}

// "1.x.3" means "1.x": everything after the first wildcard is wild too.
function parsePartial(text) {
  const m = PARTIAL.exec(text);
  if (!m) return null;
  const parts = [];
  for (let i = 1; i <= 3; i++) {
    if (isWild(m[i])) break;
    parts.push(Number(m[i]));
  }
  const pre = parts.length === 3 && m[4] ? m[4].split(".") : [];
  return { parts: parts, pre: pre };
}

function version(a, b, c, pre) {
  return { v: [a, b, c], pre: pre || [] };
}

function lowerOf(p) {
  const v = p.parts;
  return version(v[0] || 0, v[1] || 0, v[2] || 0, p.pre);
}

// The first version past everything that starts with the first n+1 parts:
// bump(1.2.x, 1) is 1.3.0.
function bump(p, n) {
  const v = [0, 0, 0];
  for (let i = 0; i < n; i++) v[i] = p.parts[i];
  v[n] = p.parts[n] + 1;
  return version(v[0], v[1], v[2]);
}

/** A full version ("18.20.4", "v20.19.0-rc.1") as { v: [major, minor, patch], pre }, or null. */
export function parseVersion(text) {
  const p = parsePartial(String(text).trim());
  if (!p || p.parts.length !== 3) return null;
  return lowerOf(p);
}

function compareIds(a, b) {
  const an = /^\d+$/.test(a);
  const bn = /^\d+$/.test(b);
  if (an && bn) return Number(a) - Number(b);
  if (an !== bn) return an ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

export function compareVersions(a, b) {
  for (let i = 0; i < 3; i++) {
    if (a.v[i] !== b.v[i]) return a.v[i] - b.v[i];
  }
  // A release sorts after its own prereleases.
  if (!a.pre.length || !b.pre.length) return b.pre.length - a.pre.length;
  for (let i = 0; i < Math.min(a.pre.length, b.pre.length); i++) {
    const c = compareIds(a.pre[i], b.pre[i]);
    if (c) return c;
  }
  return a.pre.length - b.pre.length;
}

export function formatVersion(v) {
  return v.v.join(".") + (v.pre.length ? "-" + v.pre.join(".") : "");
}

// ---- ranges -----------------------------------------------------------------

// Nothing is below 0.0.0: the comparator for ranges that match no version.
const NOTHING = { op: "<", ver: version(0, 0, 0) };

// One written comparator ("^0.2", ">=14.17", "20.x") as the plain comparators
// (>=, >, <, <=, =) it stands for; an empty list matches everything.
function expand(op, p) {
  const n = p.parts.length;
  const full = n === 3;
  const v = p.parts;
  if (op === "" || op === "=") {
    if (n === 0) return [];
    if (full) return [{ op: "=", ver: lowerOf(p) }];
    return [{ op: ">=", ver: lowerOf(p) }, { op: "<", ver: bump(p, n - 1) }];
  }
  if (op === ">=") return n === 0 ? [] : [{ op: ">=", ver: lowerOf(p) }];
  if (op === ">") {
    if (n === 0) return [NOTHING];
    return full ? [{ op: ">", ver: lowerOf(p) }] : [{ op: ">=", ver: bump(p, n - 1) }];
  }
  if (op === "<") return n === 0 ? [NOTHING] : [{ op: "<", ver: lowerOf(p) }];
  if (op === "<=") {
    if (n === 0) return [];
    return full ? [{ op: "<=", ver: lowerOf(p) }] : [{ op: "<", ver: bump(p, n - 1) }];
  }
  if (n === 0) return [];
  if (op === "~" || op === "~>") {
    return [{ op: ">=", ver: lowerOf(p) }, { op: "<", ver: bump(p, n === 1 ? 0 : 1) }];
  }
  // ^: may not change the leftmost part that is given and non-zero (or the
  // last given part, when all given parts are zero).
  let keep = 0;
  if (v[0] === 0 && n >= 2) keep = v[1] !== 0 || n === 2 ? 1 : 2;
  return [{ op: ">=", ver: lowerOf(p) }, { op: "<", ver: bump(p, keep) }];
}

const COMPARATOR = /^(<=|>=|<|>|=|\^|~>|~)?(.*)$/;
const HYPHEN = /^(\S+)\s+-\s+(\S+)$/;

function parseSet(text) {
  const set = text.trim();
  const hyphen = HYPHEN.exec(set);
  if (hyphen) {
    const from = parsePartial(hyphen[1]);
    const to = parsePartial(hyphen[2]);
    if (!from || !to) return null;
    const out = [];
    if (from.parts.length) out.push({ op: ">=", ver: lowerOf(from) });
    if (to.parts.length === 3) out.push({ op: "<=", ver: lowerOf(to) });
    else if (to.parts.length) out.push({ op: "<", ver: bump(to, to.parts.length - 1) });
    return out;
  }
  // ">= 14" is written in real lock files: glue operators to their versions.
  const tokens = set.replace(/(<=|>=|<|>|=|\^|~>|~)\s+/g, "$1").split(/\s+/);
  let out = [];
  for (let i = 0; i < tokens.length; i++) {
    if (tokens[i] === "") continue;
    const m = COMPARATOR.exec(tokens[i]);
    const p = parsePartial(m[2]);
    if (!p) return null;
    out = out.concat(expand(m[1] || "", p));
  }
  return out;
}

/**
 * A range as its alternatives (the `||` parts), each a list of comparators
 * that must all hold. Throws on text that is not a range.
 */
export function parseRange(range) {
  if (typeof range !== "string") throw new Error("not a range: " + JSON.stringify(range));
  const sets = range.split("||").map(parseSet);
  for (let i = 0; i < sets.length; i++) {
    if (!sets[i]) throw new Error("not a range: " + JSON.stringify(range));
  }
  return sets;
}

function holds(c, v) {
  const d = compareVersions(v, c.ver);
  if (c.op === ">=") return d >= 0;
  if (c.op === ">") return d > 0;
  if (c.op === "<") return d < 0;
  if (c.op === "<=") return d <= 0;
  return d === 0;
}

function matches(sets, v) {
  return sets.some(function (set) {
    return set.every(function (c) {
      return holds(c, v);
    });
  });
}

/** Whether a full version lies in a range. Throws on an unparseable range or version. */
export function satisfies(versionText, range) {
  const v = parseVersion(versionText);
  if (!v) throw new Error("not a version: " + JSON.stringify(versionText));
  return matches(parseRange(range), v);
}

/**
 * The lowest release that lies in every one of the ranges, as "x.y.z", or
 * null when none does. Unparseable ranges are left out.
 */
export function minimumSatisfying(ranges) {
  const parsed = [];
  for (let i = 0; i < ranges.length; i++) {
    try {
      parsed.push(parseRange(ranges[i]));
    } catch (e) {
      // Counted as satisfied, as everywhere else here.
    }
  }
  // Versions that pass every range form intervals, and each interval starts
  // where some range's lower bound starts, so only those need trying.
  const candidates = [version(0, 0, 0)];
  parsed.forEach(function (sets) {
    sets.forEach(function (set) {
      set.forEach(function (c) {
        const v = c.ver.v;
        if (c.op === ">=" || c.op === "=") candidates.push(version(v[0], v[1], v[2]));
        if (c.op === ">") candidates.push(version(v[0], v[1], c.ver.pre.length ? v[2] : v[2] + 1));
      });
    });
  });
  candidates.sort(compareVersions);
  for (let i = 0; i < candidates.length; i++) {
    const cand = candidates[i];
    const ok = parsed.every(function (sets) {
      return matches(sets, cand);
    });
    if (ok) return formatVersion(cand);
  }
  return null;
}

// ---- the lock file ----------------------------------------------------------

function packageName(key, entry, lock) {
  if (entry && typeof entry.name === "string") return entry.name;
  if (key === "") return lock.name || "this project";
  const at = key.lastIndexOf("node_modules/");
  return at === -1 ? key : key.slice(at + "node_modules/".length);
}

/** Every locked package that states a Node range: { key, name, version, range, direct, optional }. */
export function nodeRequirements(lock) {
  const packages = lock && lock.packages;
  if (!packages || typeof packages !== "object") return [];
  const root = packages[""] || {};
  const direct = Object.assign({}, root.optionalDependencies, root.devDependencies, root.dependencies);
  const out = [];
  Object.keys(packages).forEach(function (key) {
    const entry = packages[key];
    const engines = entry && entry.engines;
    // Some old packages wrote engines as an array of strings: npm ignores it.
    if (!engines || typeof engines !== "object" || Array.isArray(engines)) return;
    if (typeof engines.node !== "string") return;
    const name = packageName(key, entry, lock);
    out.push({
      key: key,
      name: name,
      version: typeof entry.version === "string" ? entry.version : "",
      range: engines.node,
      direct: key === "node_modules/" + name && Object.prototype.hasOwnProperty.call(direct, name),
      optional: !!entry.optional,
    });
  });
  return out;
}

// The packages a reader knows first: the project's own dependencies, then
// what is always installed, then platform builds and other optional ones.
function byProminence(a, b) {
  if (a.direct !== b.direct) return a.direct ? -1 : 1;
  if (a.optional !== b.optional) return a.optional ? 1 : -1;
  const depth = a.key.split("node_modules/").length - b.key.split("node_modules/").length;
  if (depth) return depth;
  return a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
}

// Names up to about half a line, so each requirement fits on one.
const NAMES_WIDTH = 50;

function requirementLine(group) {
  const names = group.packages.map(function (p) {
    return p.version ? p.name + " " + p.version : p.name;
  });
  let shown = names[0];
  let count = 1;
  while (count < names.length && shown.length + 2 + names[count].length <= NAMES_WIDTH) {
    shown += ", " + names[count];
    count++;
  }
  if (count < names.length) shown += " and " + (names.length - count) + " more";
  const verb = names.length === 1 ? "needs" : "need";
  return "  " + shown + " " + verb + " " + group.range;
}

const SHOWN_RANGES = 4;

/**
 * Checks a parsed lock file against a Node version (the running one unless
 * given). Returns { ok, message, warnings }: message is the text to print when
 * the version is too old, warnings name ranges this check could not read.
 */
export function report(lock, nodeVersion, lockName) {
  const running = nodeVersion || process.versions.node;
  const label = lockName || "package-lock.json";
  const current = parseVersion(running);
  const warnings = [];
  if (!current) {
    warnings.push("check-node: cannot read the Node version " + JSON.stringify(running) + "; not checking");
    return { ok: true, message: "", warnings: warnings };
  }
  const groups = {};
  const order = [];
  const unreadable = {};
  nodeRequirements(lock).forEach(function (req) {
    let sets;
    try {
      sets = parseRange(req.range);
    } catch (e) {
      if (!unreadable[req.range]) {
        unreadable[req.range] = true;
        warnings.push(
          "check-node: " + req.name + " asks for Node " + JSON.stringify(req.range) +
            ", which is not a range this check reads; ignoring it",
        );
      }
      return;
    }
    if (matches(sets, current)) return;
    if (!groups[req.range]) {
      groups[req.range] = { range: req.range, packages: [] };
      order.push(groups[req.range]);
    }
    groups[req.range].packages.push(req);
  });
  if (!order.length) return { ok: true, message: "", warnings: warnings };

  const ranges = nodeRequirements(lock).map(function (r) {
    return r.range;
  });
  const lowest = minimumSatisfying(ranges);
  order.forEach(function (g) {
    g.packages.sort(byProminence);
    g.lowest = parseVersion(minimumSatisfying([g.range]) || "0.0.0");
  });
  // The most demanding ranges first, and among those the ones that hold the
  // project's own dependencies, since those are the names a reader knows.
  order.sort(function (a, b) {
    return (
      compareVersions(b.lowest, a.lowest) ||
      Number(b.packages[0].direct) - Number(a.packages[0].direct) ||
      b.packages.length - a.packages.length
    );
  });

  // Between two supported lines (21.x for "^20.19.0 || >=22.12.0") is not "too old".
  const older = !lowest || compareVersions(current, parseVersion(lowest)) < 0;
  const verdict = older ? " is too old for the packages in " : " is not supported by the packages in ";
  const lines = ["Node " + running + verdict + label + ":"];
  order.slice(0, SHOWN_RANGES).forEach(function (g) {
    lines.push(requirementLine(g));
  });
  if (order.length > SHOWN_RANGES) {
    const more = order.length - SHOWN_RANGES;
    lines.push("  and " + more + " more Node range" + (more === 1 ? "" : "s") + " it does not meet");
  }
  if (lowest) {
    const major = lowest.split(".")[0];
    // Whether every later release of that line passes too, so that "the
    // newest 20.x" is safe advice.
    const wholeLine = ranges.every(function (r) {
      try {
        return satisfies(major + ".999999.999999", r);
      } catch (e) {
        return true;
      }
    });
    lines.push(
      "The lowest Node that satisfies every locked package is " + lowest +
        (wholeLine ? " (any " + major + ".x from " + lowest + " on)." : "."),
    );
    lines.push(
      "Get one from your distribution's backports if they carry it, from https://nodejs.org/en/download,",
    );
    const nvm = "nvm install " + (wholeLine ? major : lowest);
    lines.push("or with a version manager (" + nvm + "); put it first on PATH and run the make command again.");
  } else {
    lines.push("No single Node release satisfies every locked package; the lock file needs fixing.");
  }
  return { ok: false, message: lines.join("\n"), warnings: warnings };
}

// ---- command line -----------------------------------------------------------

function main(argv) {
  let lockPath = join(dirname(fileURLToPath(import.meta.url)), "..", "package-lock.json");
  let label = "package-lock.json";
  let nodeVersion = "";
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === "--node-version") {
      nodeVersion = argv[++i] || "";
      if (!nodeVersion) {
        process.stderr.write("check-node: --node-version needs a version\n");
        return 2;
      }
    } else {
      lockPath = argv[i];
      label = argv[i];
    }
  }
  let lock;
  try {
    lock = JSON.parse(readFileSync(lockPath, "utf8"));
  } catch (e) {
    process.stderr.write("check-node: cannot read " + lockPath + ": " + e.message + "\n");
    return 2;
  }
  const result = report(lock, nodeVersion, label);
  result.warnings.forEach(function (w) {
    process.stderr.write(w + "\n");
  });
  if (result.ok) return 0;
  process.stderr.write(result.message + "\n");
  return 1;
}

function runDirectly() {
  if (!process.argv[1]) return false;
  try {
    return realpathSync(process.argv[1]) === realpathSync(fileURLToPath(import.meta.url));
  } catch (e) {
    return false;
  }
}

if (runDirectly()) process.exitCode = main(process.argv.slice(2));
