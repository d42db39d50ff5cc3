// One row of the benchmark table: a figure measured several times on this run,
// summarised as median, min and max.

export interface Figure {
  section: string;
  name: string;
  unit: string;
  median: number;
  min: number;
  max: number;
  /** How many measurements the summary is over (1 for counts and sizes). */
  runs: number;
  note?: string;
}

export function median(values: readonly number[]): number {
  if (values.length === 0) throw new Error("median of nothing");
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
}

/** The value at fraction `q` (0 to 1) of `sorted`, which is in ascending order. */
export function quantile(sorted: readonly number[], q: number): number {
  if (sorted.length === 0) throw new Error("quantile of nothing");
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
}

/** A figure summarising repeated measurements. */
export function summarise(
  section: string,
  name: string,
  unit: string,
  values: readonly number[],
  note?: string,
): Figure {
  return {
    section,
    name,
    unit,
    median: median(values),
    min: Math.min(...values),
    max: Math.max(...values),
    runs: values.length,
    ...(note ? { note } : {}),
  };
}

/** A figure that is one exact value (a count or a size). */
export function exact(section: string, name: string, unit: string, value: number, note?: string): Figure {
  return summarise(section, name, unit, [value], note);
}

function formatValue(value: number, unit: string): string {
  if (unit === "bytes" || unit === "count") return Math.round(value).toLocaleString("en-US");
  if (Math.abs(value) >= 100) return value.toFixed(0);
  if (Math.abs(value) >= 10) return value.toFixed(1);
  if (Math.abs(value) >= 1) return value.toFixed(2);
  return value.toPrecision(3);
}

/** The table as printed: one line per figure, grouped by section. */
export function formatTable(figures: readonly Figure[]): string {
  const rows = figures.map((figure) => {
    const single = figure.runs === 1;
    return [
      figure.section,
      figure.name,
      formatValue(figure.median, figure.unit),
      single ? "" : formatValue(figure.min, figure.unit),
      single ? "" : formatValue(figure.max, figure.unit),
      figure.unit,
      String(figure.runs),
      figure.note ?? "",
    ];
  });
  const header = ["section", "figure", "median", "min", "max", "unit", "runs", "note"];
  const widths = header.map((title, column) =>
    Math.max(title.length, ...rows.map((row) => (column === 7 ? 0 : row[column]!.length))),
  );
  const numeric = new Set([2, 3, 4, 6]);
  const line = (cells: string[]) =>
    cells
      .map((cell, column) =>
        column === 7 ? cell : numeric.has(column) ? cell.padStart(widths[column]!) : cell.padEnd(widths[column]!),
      )
      .join("  ")
      .trimEnd();
  const out = [line(header), line(widths.map((width, column) => (column === 7 ? "----" : "-".repeat(width))))];
  let section = "";
  for (const row of rows) {
    if (row[0] === section) row[0] = "";
    else section = row[0]!;
    out.push(line(row));
  }
  return out.join("\n");
}
