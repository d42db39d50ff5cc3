// Bundle figures: what the bundle tool reports for the export in out/ (also
// the blobs it stores uncompressed, and what compressing them would have
// saved), and the bytes of each kind of file: raw (every entry, as the tool's
// decompressed total counts them) and Brotli-compressed with the tool's
// settings (quality 11, 4 MiB window), identical files once, as the bundle
// stores a blob once.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";
import { exact, type Figure } from "./figures";

const section = "bundle";

const kinds: Record<string, string> = {
  ".js": "scripts",
  ".mjs": "scripts",
  ".css": "style sheet",
  ".woff2": "fonts",
  ".woff": "fonts",
  ".ttf": "fonts",
  ".otf": "fonts",
  ".svg": "images",
  ".png": "images",
  ".ico": "images",
  ".jpg": "images",
  ".webp": "images",
  ".html": "documents",
};

function filesUnder(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath, entry.name));
}

function brotliSize(content: Buffer): number {
  return brotliCompressSync(content, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_LGWIN]: 22,
      [constants.BROTLI_PARAM_MODE]: constants.BROTLI_MODE_GENERIC,
      [constants.BROTLI_PARAM_SIZE_HINT]: content.length,
    },
  }).length;
}

interface ToolSummary {
  entries: number;
  blobs: number;
  compressed: number;
  decompressed: number;
  stored: { blobs: number; bytes: number; ifCompressed: number };
}

/** The tool's own summary of a bundle built from `exportDir`. */
function toolSummary(tool: string, exportDir: string): ToolSummary {
  const scratch = mkdtempSync(join(tmpdir(), "bench-bundle-"));
  try {
    const line = execFileSync(tool, ["--input", exportDir, "--output", scratch, "--name", "bench_bundle", "--function", "bench::bundle"], {
      encoding: "utf8",
    });
    const match = /(\d+) entries, (\d+) blobs, (\d+) compressed bytes, (\d+) decompressed bytes/.exec(line);
    if (!match) throw new Error(`unexpected bundle tool output: ${line.trim()}`);
    const [, entries, blobs, compressed, decompressed] = match.map(Number) as number[];
    const stored = /(\d+) blobs stored uncompressed, (\d+) bytes, (\d+) compressed/.exec(line)?.slice(1).map(Number) ?? [0, 0, 0];
    return {
      entries: entries!,
      blobs: blobs!,
      compressed: compressed!,
      decompressed: decompressed!,
      stored: { blobs: stored[0]!, bytes: stored[1]!, ifCompressed: stored[2]! },
    };
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

export function measureBundle(tool: string, exportDir: string): Figure[] {
  const summary = toolSummary(tool, exportDir);
  const figures: Figure[] = [
    exact(section, "entries", "count", summary.entries, "from the bundle tool, over out/"),
    exact(section, "blobs", "count", summary.blobs, "distinct contents"),
    exact(section, "compressed", "bytes", summary.compressed),
    exact(section, "decompressed", "bytes", summary.decompressed),
    exact(section, "stored uncompressed", "count", summary.stored.blobs, "files compression barely shrinks, kept as uncompressed meta-blocks"),
    exact(
      section,
      "stored uncompressed",
      "bytes",
      summary.stored.bytes,
      `${(summary.stored.bytes - summary.stored.ifCompressed).toLocaleString("en-US")} more than compressed (${summary.stored.ifCompressed.toLocaleString("en-US")})`,
    ),
  ];

  const byKind = new Map<string, { files: number; raw: number; brotli: number; seen: Set<string> }>();
  for (const file of filesUnder(exportDir)) {
    const kind = kinds[extname(file).toLowerCase()] ?? "other";
    const content = readFileSync(file);
    const digest = createHash("sha256").update(content).digest("hex");
    const tally = byKind.get(kind) ?? { files: 0, raw: 0, brotli: 0, seen: new Set<string>() };
    tally.files++;
    tally.raw += content.length;
    if (!tally.seen.has(digest)) {
      tally.seen.add(digest);
      tally.brotli += brotliSize(content);
    }
    byKind.set(kind, tally);
  }
  for (const kind of ["scripts", "style sheet", "fonts", "images", "documents", "other"]) {
    const tally = byKind.get(kind);
    if (!tally) continue;
    const files = `${tally.files} file${tally.files === 1 ? "" : "s"}`;
    figures.push(
      exact(section, `${kind}, raw`, "bytes", tally.raw, files),
      exact(section, `${kind}, Brotli`, "bytes", tally.brotli),
    );
  }
  return figures;
}
