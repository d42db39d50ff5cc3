// The shell every document shares: root element, head in a fixed order, and
// a body column whose main element holds the page's static content.
import { renderToString } from "preact-render-to-string";
import { siteDescription, siteTitle, type SitePage } from "./sitePages.tsx";

export interface DocumentLinks {
  /** URLs of the font files to preload, in order. */
  fonts: string[];
  /** URLs of the style sheet's background images, in the sheet's order. */
  backgrounds: string[];
  stylesheet: string;
  /** Shared chunks the page script imports (the UI runtime). */
  runtime: string[];
  /** The page's own client entry, if it has one. */
  pageScript?: string;
  /** Extra tags for the development server (its client), put after the scripts. */
  extraHead?: string;
}

const rootClasses = "font-geist-sans-variable font-geist-mono-variable h-full antialiased";

function escapeAttribute(value: string): string {
  return value.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");
}

function escapeText(value: string): string {
  return value.replace(/&/g, "&amp;").replace(/</g, "&lt;");
}

export function renderDocument(page: SitePage, links: DocumentLinks): string {
  const head: string[] = [
    `<meta charset="utf-8"/>`,
    `<meta name="viewport" content="width=device-width, initial-scale=1"/>`,
  ];
  if (page.preloadFonts) {
    for (const font of links.fonts) {
      head.push(
        `<link rel="preload" href="${escapeAttribute(font)}" as="font" type="font/woff2" crossorigin=""/>`,
      );
    }
  }
  if (page.preloadBackgrounds) {
    for (const image of links.backgrounds) {
      head.push(`<link rel="preload" href="${escapeAttribute(image)}" as="image"/>`);
    }
  }
  head.push(`<link rel="stylesheet" href="${escapeAttribute(links.stylesheet)}"/>`);
  for (const chunk of links.runtime) {
    head.push(`<script type="module" async="" src="${escapeAttribute(chunk)}"></script>`);
  }
  if (links.pageScript) {
    head.push(`<script type="module" async="" src="${escapeAttribute(links.pageScript)}"></script>`);
  }
  if (links.extraHead) head.push(links.extraHead);
  if (page.ownTitle) {
    head.push(`<meta name="robots" content="noindex"/>`);
    head.push(`<title>${escapeText(page.ownTitle)}</title>`);
  }
  head.push(`<title>${escapeText(siteTitle)}</title>`);
  head.push(`<meta name="description" content="${escapeAttribute(siteDescription)}"/>`);

  const content = renderToString(page.content());
  return (
    `<!DOCTYPE html><html lang="en" class="${rootClasses}"><head>${head.join("")}</head>` +
    `<body class="flex min-h-screen flex-col"><div hidden=""></div>` +
    `<main id="page" class="flex flex-1 flex-col">${content}</main></body></html>\n`
  );
}
