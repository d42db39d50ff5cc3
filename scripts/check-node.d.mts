export interface Version {
  v: [number, number, number];
  pre: string[];
}
export interface Comparator {
  op: ">=" | ">" | "<" | "<=" | "=";
  ver: Version;
}
export interface Requirement {
  key: string;
  name: string;
  version: string;
  range: string;
  direct: boolean;
  optional: boolean;
}
export interface Report {
  ok: boolean;
  message: string;
  warnings: string[];
}
export function parseVersion(text: string): Version | null;
export function compareVersions(a: Version, b: Version): number;
export function formatVersion(v: Version): string;
/** Alternatives (the `||` parts), each a list of comparators that must all hold. Throws on text that is not a range. */
export function parseRange(range: string): Comparator[][];
export function satisfies(version: string, range: string): boolean;
/** The lowest release in every range, or null when none is; unparseable ranges are left out. */
export function minimumSatisfying(ranges: string[]): string | null;
export function nodeRequirements(lock: unknown): Requirement[];
/** Checks a parsed lock file against a Node version, the running one unless given. */
export function report(lock: unknown, nodeVersion?: string, lockName?: string): Report;
