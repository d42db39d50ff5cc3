// @vitest-environment jsdom
// The About document is rendered at build time and adopted on the client by
// its entry script, which does not redraw it: the delivered markup has to be
// what the client would render, and adopting it has to keep every node.
import { render } from "preact";
import { expect, test } from "vitest";
import { renderDocument } from "./document";
import { sitePages } from "./sitePages";

test("the About page's delivered markup is the client's, and its script adopts it node for node", async () => {
  const about = sitePages.find((page) => page.file === "about.html")!;
  const html = renderDocument(about, { fonts: [], backgrounds: [], stylesheet: "/style.css", runtime: [] });
  document.documentElement.innerHTML = new DOMParser().parseFromString(html, "text/html").documentElement.innerHTML;
  const main = document.getElementById("page")!;
  const delivered = main.innerHTML;
  const nodes = [...main.querySelectorAll("*")];

  const client = document.createElement("main");
  render(about.content(), client);
  expect(delivered).toBe(client.innerHTML);

  await import("./about");
  expect(main.innerHTML).toBe(delivered);
  const adopted = [...main.querySelectorAll("*")];
  expect(adopted.length).toBe(nodes.length);
  expect(adopted.every((node, at) => node === nodes[at])).toBe(true);
});
