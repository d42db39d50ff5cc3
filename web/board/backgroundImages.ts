// Finding the images CSS draws as backgrounds. The build reads them from the
// exported style sheet's text and preloads each one in the home page's head,
// where the page finds them again (reveal.ts) without walking its style rules.

const urlToken = /url\(\s*["']?([^"')]+?)["']?\s*\)/g;

/** The URLs of a CSS value's url() tokens, in order (a value may hold several layers). */
export function cssUrls(value: string): string[] {
  return [...value.matchAll(urlToken)].map((match) => match[1]!);
}

/** The images a style sheet draws as backgrounds, each once, in the sheet's order. */
export function backgroundImages(css: string): string[] {
  const values = [...css.matchAll(/background-image:([^;}]*)/g)].map((match) => match[1]!);
  return [...new Set(values.flatMap(cssUrls))];
}
