// Build step that turns the entry documents under web/site/pages into the
// exported documents: each is rebuilt from the shared shell with its static
// content rendered in, its hashed script, style sheet and font URLs filled
// in, and any extra copies (the not-found page's second name) written beside.
import { resolve } from "node:path";
import type { Plugin, Rolldown } from "vite";
import { backgroundImages } from "../board/backgroundImages.ts";
import { renderDocument, type DocumentLinks } from "./document.tsx";
import { preloadedFontFiles, sitePages, type SitePage } from "./sitePages.tsx";

/** Where the entry documents live: the root of the Vite build. */
export const pagesDir = resolve(import.meta.dirname, "pages");
type OutputAsset = Rolldown.OutputAsset;
type OutputBundle = Rolldown.OutputBundle;
type OutputChunk = Rolldown.OutputChunk;

const stylesheetPath = resolve(import.meta.dirname, "globals.css");

/** The build's inputs: one entry document per site page, named after its file. */
export function pageEntries(): Record<string, string> {
  return Object.fromEntries(sitePages.map((page) => [page.file.replace(/\.html$/, ""), resolve(pagesDir, page.file)]));
}

function pageFor(htmlPath: string): SitePage {
  const name = htmlPath.replace(/^.*\//, "");
  const page = sitePages.find((p) => p.file === name);
  if (!page) throw new Error(`no site page is declared for ${htmlPath}`);
  return page;
}

function assets(bundle: OutputBundle): OutputAsset[] {
  return Object.values(bundle).filter((item): item is OutputAsset => item.type === "asset");
}

function assetNamed(bundle: OutputBundle, name: string): string {
  const found = assets(bundle).find((a) => a.names.includes(name));
  if (!found) throw new Error(`the build emitted no ${name}`);
  return `/${found.fileName}`;
}

// A page whose entry only links the style sheet gets an empty chunk, which
// Vite leaves out of the export; such a page has no script.
function scriptOf(chunk: OutputChunk | undefined): OutputChunk | undefined {
  const code = chunk?.code.replace(/\/\*[\s\S]*?\*\//g, "").trim();
  return code ? chunk : undefined;
}

function buildLinks(bundle: OutputBundle, chunk: OutputChunk | undefined): DocumentLinks {
  const entry = scriptOf(chunk);
  const sheets = assets(bundle).filter((a) => a.fileName.endsWith(".css"));
  if (sheets.length !== 1) throw new Error(`expected one style sheet, the build emitted ${sheets.length}`);
  return {
    fonts: preloadedFontFiles.map((file) => assetNamed(bundle, file)),
    backgrounds: backgroundImages(String(sheets[0]!.source)),
    stylesheet: `/${sheets[0]!.fileName}`,
    runtime: entry ? entry.imports.map((file) => `/${file}`) : [],
    ...(entry ? { pageScript: `/${entry.fileName}` } : {}),
  };
}

function devLinks(html: string): DocumentLinks {
  const script = /<script type="module" src="([^"]+)"><\/script>/.exec(html)?.[1];
  const entry = script ? resolve(pagesDir, script) : undefined;
  return {
    fonts: [],
    backgrounds: [],
    stylesheet: `/@fs${stylesheetPath}`,
    runtime: [],
    ...(entry ? { pageScript: `/@fs${entry}` } : {}),
  };
}

// Splits a minified style sheet into its top-level statements and blocks.
export function topLevelStatements(css: string): string[] {
  const statements: string[] = [];
  let depth = 0;
  let start = 0;
  let quote: string | null = null;
  for (let i = 0; i < css.length; i++) {
    const c = css[i];
    if (quote) {
      if (c === "\\") i++;
      else if (c === quote) quote = null;
    } else if (c === '"' || c === "'") quote = c;
    else if (c === "/" && css[i + 1] === "*") {
      const end = css.indexOf("*/", i + 2);
      i = end < 0 ? css.length : end + 1;
      if (depth === 0) {
        statements.push(css.slice(start, i + 1));
        start = i + 1;
      }
    } else if (c === "{") depth++;
    else if (c === "}" && --depth === 0) {
      statements.push(css.slice(start, i + 1));
      start = i + 1;
    } else if (c === ";" && depth === 0) {
      statements.push(css.slice(start, i + 1));
      start = i + 1;
    }
  }
  if (start < css.length) statements.push(css.slice(start));
  return statements;
}

// Tailwind puts the fallback values of its registered properties first; the
// sheet reads better (and the cascade is the same) with the font faces ahead
// of every layer.
export function fontFacesFirst(css: string): string {
  const statements = topLevelStatements(css);
  const isFontFace = (s: string) => s.trimStart().startsWith("@font-face");
  const firstLayer = statements.findIndex((s) => s.trimStart().startsWith("@layer"));
  const faceAfterLayer = statements.some((s, i) => i > firstLayer && isFontFace(s));
  if (firstLayer < 0 || !faceAfterLayer) return css;
  const faces = statements.filter(isFontFace);
  const rest = statements.filter((s) => !isFontFace(s));
  const insertAt = rest.findIndex((s) => s.trimStart().startsWith("@layer"));
  rest.splice(insertAt, 0, ...faces);
  return rest.join("");
}

// The development server: the shell and static content are ours, the module
// URLs point into the source tree, and Vite adds its client on top.
function devShellPlugin(): Plugin {
  return {
    name: "solitaire-dev-shell",
    apply: "serve",
    transformIndexHtml: {
      order: "pre",
      handler(html, ctx) {
        return renderDocument(pageFor(ctx.filename), devLinks(html));
      },
    },
  };
}

// The export: documents rebuilt around the hashed files, the style sheet
// tidied and the extra copies written.
function buildPlugin(): Plugin {
  return {
    name: "solitaire-export",
    apply: "build",
    // After Vite's own HTML step, which emits the documents this copies.
    enforce: "post",
    transformIndexHtml: {
      order: "post",
      handler(html, ctx) {
        if (!ctx.bundle) return html;
        return renderDocument(pageFor(ctx.filename), buildLinks(ctx.bundle, ctx.chunk));
      },
    },
    generateBundle(_options, bundle) {
      for (const sheet of assets(bundle).filter((a) => a.fileName.endsWith(".css"))) {
        sheet.source = fontFacesFirst(String(sheet.source));
      }
      for (const page of sitePages) {
        const document = bundle[page.file];
        if (!document || document.type !== "asset") throw new Error(`the build emitted no ${page.file}`);
        for (const copy of page.copies) {
          this.emitFile({ type: "asset", fileName: copy, source: document.source });
        }
      }
    },
  };
}

export function exportPlugin(): Plugin[] {
  return [devShellPlugin(), buildPlugin()];
}
