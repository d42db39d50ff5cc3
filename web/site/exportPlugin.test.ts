import { readdirSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, test } from "vitest";
import { fontFacesFirst, pageEntries, pagesDir, topLevelStatements } from "./exportPlugin.ts";

describe("topLevelStatements", () => {
  test("keeps braces and semicolons inside strings and comments within their statement", () => {
    const css = '@layer a;.x{content:"}{;"}/* } ; */.y{b:c}@media (x){.z{d:e}}';
    expect(topLevelStatements(css)).toEqual([
      "@layer a;",
      '.x{content:"}{;"}',
      "/* } ; */",
      ".y{b:c}",
      "@media (x){.z{d:e}}",
    ]);
  });
});

describe("fontFacesFirst", () => {
  const face = (name: string) => `@font-face{font-family:${name};src:url(/${name}.woff2)}`;

  test.each([
    {
      name: "moves the faces ahead of the first layer",
      css: `/*! banner */@layer properties{*{--a:0}}${face("A")}${face("B")}@layer theme{:root{--b:1}}.g{c:d}`,
      want: `/*! banner */${face("A")}${face("B")}@layer properties{*{--a:0}}@layer theme{:root{--b:1}}.g{c:d}`,
    },
    {
      name: "leaves a sheet alone whose faces already lead",
      css: `${face("A")}@layer theme{:root{--b:1}}.g{c:d}`,
      want: `${face("A")}@layer theme{:root{--b:1}}.g{c:d}`,
    },
    { name: "leaves a sheet without layers alone", css: `.g{c:d}${face("A")}`, want: `.g{c:d}${face("A")}` },
  ])("$name", ({ css, want }) => {
    expect(fontFacesFirst(css)).toBe(want);
  });
});

describe("pageEntries", () => {
  // An entry document nobody declared would silently go unbuilt, and a
  // declared page without one would fail the build.
  test("builds exactly the entry documents under web/site/pages", () => {
    const onDisk = readdirSync(pagesDir).filter((name) => name.endsWith(".html"));
    expect(Object.values(pageEntries()).sort()).toEqual(onDisk.map((name) => resolve(pagesDir, name)).sort());
  });
});
