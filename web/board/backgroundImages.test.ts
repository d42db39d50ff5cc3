import { describe, expect, test } from "vitest";
import { backgroundImages, cssUrls } from "./backgroundImages";

describe("backgroundImages", () => {
  test("finds each image drawn as a background once, and no font or gradient", () => {
    const css =
      "@font-face{font-family:Geist;src:url(/_app/geist.woff2)format(\"woff2\")}" +
      ".bg-\\[url\\(\\/paper\\.png\\)\\]{background-image:url(/paper.png)}" +
      ".back{background-image: url( '/cards/FDC.png' )}" +
      ".again{background-image:url(\"/paper.png\")}" +
      ".glow{background-image:linear-gradient(to right,#000,#fff)}";
    expect(backgroundImages(css)).toEqual(["/paper.png", "/cards/FDC.png"]);
  });
});

describe("cssUrls", () => {
  // The page reads computed values, which quote every URL and list layers.
  test("reads every layer of a value, quoted or not, and nothing from a gradient", () => {
    expect(cssUrls('url("/a.png"), linear-gradient(#000, #fff), url(/b.png)')).toEqual(["/a.png", "/b.png"]);
    expect(cssUrls("none")).toEqual([]);
  });
});
