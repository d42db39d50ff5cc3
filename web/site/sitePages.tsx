// The documents of the site: which entry file each comes from, its head
// details and the static content rendered into it when the site is built.
/** @jsxImportSource preact */
import type { VNode } from "preact";
import { HomePage } from "../board/HomePage.tsx";
import { AboutPage } from "./AboutPage.tsx";
import { NotFoundPage } from "./NotFoundPage.tsx";

export interface SitePage {
  /** The entry document under web/site/pages, also its name in the export. */
  file: string;
  /** Extra copies of the exported document. */
  copies: string[];
  /** Preload the three Latin font files the page shows at first paint. */
  preloadFonts: boolean;
  /**
   * Preload the images the style sheet draws as backgrounds (the felt, the
   * card back), for a page that shows them at first paint: they are then on
   * their way while the scripts load, not requested once the board exists.
   */
  preloadBackgrounds: boolean;
  /** A title shown in place of the shared one, for pages that must not be indexed. */
  ownTitle?: string;
  content: () => VNode;
}

export const siteTitle = "Solitaire";

export const siteDescription =
  "A game of Solitaire built with Preact, TypeScript, Tailwind CSS and Vite, running in a native C++ window.";

export const sitePages: SitePage[] = [
  { file: "index.html", copies: [], preloadFonts: true, preloadBackgrounds: true, content: () => <HomePage /> },
  { file: "about.html", copies: [], preloadFonts: true, preloadBackgrounds: false, content: () => <AboutPage /> },
  {
    file: "404.html",
    copies: ["_not-found.html"],
    preloadFonts: false,
    preloadBackgrounds: false,
    ownTitle: "404: This page could not be found.",
    content: () => <NotFoundPage />,
  },
];

// The Latin files of UnifrakturCook, Geist Mono and Geist, in preload order.
export const preloadedFontFiles = [
  "unifrakturcook-latin-700-normal.woff2",
  "geist-mono-latin-wght-normal.woff2",
  "geist-latin-wght-normal.woff2",
];
