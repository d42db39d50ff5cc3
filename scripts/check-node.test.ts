import { spawnSync } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, test } from "vitest";
import { minimumSatisfying, report, satisfies } from "./check-node.mjs";

const script = join(dirname(fileURLToPath(import.meta.url)), "check-node.mjs");

describe("satisfies", () => {
  // [range, version, expected]
  const cases: [string, string, boolean][] = [
    // ^ may not change the leftmost non-zero part, and 0.x ranges are narrow
    ["^1.2.3", "1.9.9", true],
    ["^1.2.3", "2.0.0", false],
    ["^1.2.3", "1.2.2", false],
    ["^0.2.3", "0.2.9", true],
    ["^0.2.3", "0.3.0", false],
    ["^0.0.3", "0.0.3", true],
    ["^0.0.3", "0.0.4", false],
    ["^0.0", "0.0.9", true],
    ["^0.0", "0.1.0", false],
    ["^0", "0.9.0", true],
    ["^0.x", "1.0.0", false],
    // ~ allows patch changes, or minor ones when only the major is given
    ["~1.2.3", "1.2.9", true],
    ["~1.2.3", "1.3.0", false],
    ["~0.2", "0.3.0", false],
    ["~1", "1.9.0", true],
    ["~1", "2.0.0", false],
    // partial versions and x-ranges cover a whole line
    ["18", "18.20.4", true],
    ["18", "19.0.0", false],
    ["20.x", "20.0.0", true],
    ["20.x", "19.9.9", false],
    ["*", "0.0.0", true],
    ["", "18.20.4", true],
    [">=14.17", "14.16.9", false],
    [">=14.17", "14.17.0", true],
    [">14", "14.9.9", false],
    [">14", "15.0.0", true],
    ["<=20", "20.9.9", true],
    ["<=20", "21.0.0", false],
    ["<20.19", "20.18.9", true],
    ["<20.19", "20.19.0", false],
    // exact versions, with or without = and v
    ["20.1.0", "20.1.1", false],
    ["=v20.1.0", "20.1.0", true],
    [">=v12.22.7", "12.22.7", true],
    // whitespace after the operator, as in ">= 10"
    [">= 14", "14.0.0", true],
    [">= 14", "13.9.9", false],
    // hyphen ranges: a full upper end is inclusive, a partial one covers its line
    ["1.2.3 - 2.3.4", "2.3.4", true],
    ["1.2.3 - 2.3.4", "2.3.5", false],
    ["1.2.3 - 2.3.4", "1.2.2", false],
    ["1.2 - 2.3", "1.2.0", true],
    ["1.2 - 2.3", "2.3.9", true],
    ["1.2 - 2.3", "2.4.0", false],
    // a space-separated set must hold as a whole
    [">=1.2.7 <1.3.0", "1.2.8", true],
    [">=1.2.7 <1.3.0", "1.3.0", false],
    [">=1.2.7 <1.3.0", "1.2.6", false],
    // any one alternative of || will do, and the gaps between them do not
    ["^20.19.0 || >=22.12.0", "18.20.4", false],
    ["^20.19.0 || >=22.12.0", "20.19.0", true],
    ["^20.19.0 || >=22.12.0", "21.7.3", false],
    ["^20.19.0 || >=22.12.0", "22.11.9", false],
    ["^20.19.0 || >=22.12.0", "23.0.0", true],
    ["20 || >=22", "21.0.0", false],
    ["^10 || ^12.20.0 || ^14.13.0 || >=15.0.0", "12.19.0", false],
    // a prerelease of a Node line comes before its release
    ["^20.19.0", "20.19.0-pre", false],
    [">=20.18", "20.19.0-pre", true],
  ];
  test.each(cases)("%j with %s is %s", (range, version, expected) => {
    expect(satisfies(version, range)).toBe(expected);
  });

  test.each(["latest", ">=1.2.3.4", "^", "1.2.3 -", "=> 12"])("throws on %j", (range) => {
    expect(() => satisfies("18.20.4", range)).toThrow();
  });
});

describe("minimumSatisfying", () => {
  const cases: [string[], string | null][] = [
    [["^20.19.0 || >=22.12.0", ">=18", ">= 10"], "20.19.0"],
    // the lowest lower bound (20.0.0) fails the first range: the answer is another one
    [["^22.13.0 || >=24", "^20 || ^22.12"], "22.13.0"],
    [[">14.2.1"], "14.2.2"],
    [[">14"], "15.0.0"],
    [["<10", ">=12"], null],
    [["not a range", ">=16"], "16.0.0"],
    [[], "0.0.0"],
  ];
  test.each(cases)("%j gives %s", (ranges, expected) => {
    expect(minimumSatisfying(ranges)).toBe(expected);
  });
});

// Shaped like the real lock: the project's own dependencies, what they pull
// in, a platform build, a nested copy, an old-style engines array.
const lock = {
  name: "solitaire",
  lockfileVersion: 3,
  packages: {
    "": { name: "solitaire", devDependencies: { jsdom: "^29.1.1", typescript: "^5.9.3", vite: "^8.4.3" } },
    "node_modules/@rolldown/binding-linux-x64-gnu": {
      version: "1.4.0",
      optional: true,
      engines: { node: "^20.19.0 || >=22.12.0" },
    },
    "node_modules/@tailwindcss/oxide": { version: "4.3.5", engines: { node: ">= 20" } },
    "node_modules/jsdom": { version: "29.1.1", engines: { node: "^20.19.0 || ^22.13.0 || >=24.0.0" } },
    "node_modules/old-thing": { version: "1.0.0", engines: ["node >= 0.4"] },
    "node_modules/rolldown": { version: "1.4.0", engines: { node: "^20.19.0 || >=22.12.0" } },
    "node_modules/typescript": { version: "5.9.3", engines: { node: ">=14.17" } },
    "node_modules/vite": { version: "8.4.3", engines: { node: "^20.19.0 || >=22.12.0" } },
    "node_modules/vite/node_modules/picomatch": { version: "4.0.7", engines: { node: ">=12" } },
  },
};

describe("report", () => {
  test("names the version, what it misses, the lowest line that works and how to get it", () => {
    const r = report(lock, "18.20.4");
    expect(r.ok).toBe(false);
    expect(r.message).toBe(
      [
        "Node 18.20.4 is too old for the packages in package-lock.json:",
        "  vite 8.4.3, rolldown 1.4.0 and 1 more need ^20.19.0 || >=22.12.0",
        "  jsdom 29.1.1 needs ^20.19.0 || ^22.13.0 || >=24.0.0",
        "  @tailwindcss/oxide 4.3.5 needs >= 20",
        "The lowest Node that satisfies every locked package is 20.19.0 (any 20.x from 20.19.0 on).",
        "Get one from your distribution's backports if they carry it, from https://nodejs.org/en/download,",
        "or with a version manager (nvm install 20); put it first on PATH and run the make command again.",
      ].join("\n"),
    );
  });

  test.each([
    ["20.19.0", true],
    ["20.18.9", false],
    ["21.7.3", false],
    ["22.12.0", false],
    ["22.13.0", true],
  ])("Node %s passes: %s", (version, ok) => {
    expect(report(lock, version).ok).toBe(ok);
  });

  test("a Node between two supported lines is not called too old", () => {
    const first = report(lock, "21.7.3").message.split("\n")[0];
    expect(first).toBe("Node 21.7.3 is not supported by the packages in package-lock.json:");
  });

  test("a range it cannot read warns and does not fail the install", () => {
    const odd = { packages: { ...lock.packages, "node_modules/odd": { engines: { node: "latest" } } } };
    const r = report(odd, "20.19.0");
    expect(r.ok).toBe(true);
    expect(r.warnings).toEqual([expect.stringContaining('odd asks for Node "latest"')]);
  });

  test("recommends the exact release when later ones of its line fail", () => {
    const capped = { packages: { "node_modules/a": { engines: { node: ">=20.5 <20.9" } } } };
    const r = report(capped, "18.20.4");
    expect(r.message).toContain("is 20.5.0.\n");
    expect(r.message).toContain("nvm install 20.5.0");
  });
});

describe("run as a script against the real lock file", () => {
  const run = (...args: string[]) => spawnSync(process.execPath, [script, ...args], { encoding: "utf8" });

  test("the Node these tests run on passes silently", () => {
    const r = run();
    expect([r.status, r.stdout, r.stderr]).toEqual([0, "", ""]);
  });

  test("Node 18 is turned away in a few lines on stderr", () => {
    const r = run("--node-version", "18.20.4");
    expect(r.status).toBe(1);
    expect(r.stdout).toBe("");
    expect(r.stderr).toMatch(/^Node 18\.20\.4 is too old/);
    expect(r.stderr.trimEnd().split("\n").length).toBeLessThanOrEqual(10);
  });
});
