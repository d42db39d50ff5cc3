// The web front end: the documents declared in web/site/sitePages.tsx, built
// from their entries in web/site/pages and exported to out/, with every
// script, the style sheet and the fonts in out/_app and the files of
// web/assets copied beside them as they are.
import { resolve } from "node:path";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";
import { exportPlugin, pageEntries, pagesDir } from "./web/site/exportPlugin.ts";

const here = import.meta.dirname;

export default defineConfig({
  root: pagesDir,
  publicDir: resolve(here, "web/assets"),
  plugins: [react(), tailwindcss(), exportPlugin()],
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
        // React is shared by every page's script: one runtime chunk that the
        // documents load beside their own entry.
        codeSplitting: {
          groups: [{ name: "runtime", test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/ }],
        },
      },
    },
  },
});
