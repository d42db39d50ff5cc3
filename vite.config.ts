// The web front end: the documents declared in web/site/sitePages.tsx, built
// from their entries in web/site/pages and exported to out/, with every
// script, the style sheet and the fonts in out/_app and the files of
// web/assets copied beside them as they are.
import { resolve } from "node:path";
import tailwindcss from "@tailwindcss/vite";
import { defineConfig } from "vite";
// The export renders the pages' content into their documents, so
// web/site/sitePages.tsx and the page components it lists are compiled into
// this config too. Vite compiles its config without tsconfig.json, so those
// files name their JSX runtime (Preact's) in a pragma of their own.
import { exportPlugin, pageEntries, pagesDir } from "./web/site/exportPlugin.ts";

const here = import.meta.dirname;

export default defineConfig({
  root: pagesDir,
  publicDir: resolve(here, "web/assets"),
  plugins: [tailwindcss(), exportPlugin()],
  server: { fs: { allow: [here] } },
  build: {
    outDir: resolve(here, "out"),
    emptyOutDir: true,
    assetsDir: "_app",
    // Fonts and images stay files: the host serves each by its own path.
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    // Every engine the pages run in knows module preloads.
    modulePreload: { polyfill: false },
    rolldownOptions: {
      // The pages declared in web/site/sitePages.tsx, which the shell also reads.
      input: pageEntries(),
      output: {
        // Preact is shared by every page's script: one runtime chunk that the
        // documents load beside their own entry.
        codeSplitting: {
          groups: [{ name: "runtime", test: /node_modules[\\/]preact[\\/]/ }],
        },
      },
    },
  },
});
