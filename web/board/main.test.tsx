// @vitest-environment jsdom
// The home page's entry: the first deal is on the board in the first frame
// after the page's script has run, so its faces are requested before anything
// is painted.
import { expect, test } from "vitest";

test("the dealt board is drawn before the page's next frame", async () => {
  document.body.innerHTML = `<div id="game"></div>`;
  await import("./main");
  const cards = await new Promise<number>((done) =>
    requestAnimationFrame(() => done(document.querySelectorAll('[data-dropzone="tableau"] > div > *').length)),
  );
  expect(cards).toBe(28);
});
