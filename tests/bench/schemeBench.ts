// Scheme handler figures: runs the host's Google Benchmark binary with JSON
// output and folds its repetitions into the table, one row per benchmark.
import { execFileSync } from "node:child_process";
import { summarise, type Figure } from "./figures";

const section = "scheme";
const repetitions = Number(process.env.BENCH_SCHEME_REPETITIONS ?? 5);

interface BenchmarkRun {
  run_name: string;
  run_type: "iteration" | "aggregate";
  real_time: number;
  time_unit: "ns" | "us" | "ms" | "s";
  iterations: number;
  label?: string;
  body_bytes?: number;
  requests?: number;
}

const toMicroseconds = { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 } as const;

const described: Record<string, string> = {
  BM_ServeHomeDocument: "request: home document (/)",
  BM_ServeLargestAsset: "request: largest asset",
  BM_ServeSlowestAsset: "request: slowest asset",
  BM_ServeMissFallingBackToHome: "request: fallback miss",
  BM_ServeEveryAsset: "requests: every asset once",
  BM_IndexLookup: "index lookup alone",
};

export function measureScheme(binary: string): Figure[] {
  const output = execFileSync(
    binary,
    [`--benchmark_repetitions=${repetitions}`, "--benchmark_min_time=0.2", "--benchmark_format=json"],
    { encoding: "utf8", stdio: ["ignore", "pipe", "inherit"], maxBuffer: 16 * 1024 * 1024 },
  );
  const runs = (JSON.parse(output) as { benchmarks: BenchmarkRun[] }).benchmarks.filter(
    (run) => run.run_type === "iteration",
  );
  const byName = new Map<string, BenchmarkRun[]>();
  for (const run of runs) byName.set(run.run_name, [...(byName.get(run.run_name) ?? []), run]);
  if (byName.size === 0) throw new Error(`${binary} reported no benchmarks`);
  return [...byName].map(([name, list]) => {
    const first = list[0]!;
    const details = [
      first.label,
      first.body_bytes !== undefined ? `${first.body_bytes.toLocaleString("en-US")} body bytes` : undefined,
      first.requests !== undefined ? `${first.requests} requests` : undefined,
      `${name}, ${first.iterations} iterations a repetition`,
    ].filter(Boolean);
    return summarise(
      section,
      described[name] ?? name,
      "µs",
      list.map((run) => run.real_time * toMicroseconds[run.time_unit]),
      details.join("; "),
    );
  });
}
