// Bundles a benchmark module into one classic script for a browser page,
// its exports on a global of the given name.
import { resolve } from "node:path";
import { build } from "vite";

export async function bundleForPage(entry: string, globalName: string): Promise<string> {
  const output = await build({
    configFile: false,
    logLevel: "silent",
    build: {
      write: false,
      minify: true,
      lib: { entry: resolve(entry), formats: ["iife"], name: globalName },
    },
  });
  const results = Array.isArray(output) ? output : [output];
  for (const result of results) {
    if (!("output" in result)) continue;
    for (const chunk of result.output) if (chunk.type === "chunk") return chunk.code;
  }
  throw new Error(`${entry} did not bundle`);
}
