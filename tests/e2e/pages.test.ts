// The exported documents as the web view gets them from the bundle: their
// shell, colour schemes, About layout, fonts, card metrics and the image
// assets, plus a contact sheet of the deck for a person to look over.
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { describe, expect, test } from "vitest";
import { topLevelStatements } from "../../web/site/exportPlugin.ts";
import { useBrowserSession } from "./session";
import { closeTo, hexBytes, openPage, paintedColours, platformFonts } from "./sitePage";

const session = useBrowserSession();

const notFoundTitle = "404: This page could not be found.";

interface DocumentCase {
  path: string;
  title: string;
  /** The head, with runs of scripts folded into one "scripts" entry. */
  head: string[];
}

const withPreloads = [
  "charset utf-8",
  "viewport width=device-width, initial-scale=1",
  "font unifrakturcook",
  "font geist-mono",
  "font geist",
  "stylesheet",
  "scripts",
  "title Solitaire",
  "description",
];

// The home page also preloads the two images its board draws as backgrounds.
const homeHead = [...withPreloads.slice(0, 5), "image /cards/FDC.png", "image /paper.png", ...withPreloads.slice(5)];

const documents: DocumentCase[] = [
  { path: "/", title: "Solitaire", head: homeHead },
  { path: "/about", title: "Solitaire", head: withPreloads },
  {
    path: "/404",
    title: notFoundTitle,
    head: [
      "charset utf-8",
      "viewport width=device-width, initial-scale=1",
      "stylesheet",
      "robots noindex",
      `title ${notFoundTitle}`,
      "title Solitaire",
      "description",
    ],
  },
];

interface DeliveredShape {
  head: string[];
  description: string;
  root: { lang: string | null; classes: string };
  body: string[];
  mainChildren: number;
  gameChildren: number | null;
  problems: string[];
}

// Reads the document exactly as delivered (before any script ran).
async function deliveredShape(html: string): Promise<DeliveredShape> {
  const page = await session.browser.newPage();
  try {
    return await page.evaluate((source) => {
      const doc = new DOMParser().parseFromString(source, "text/html");
      const problems: string[] = [];
      const head: string[] = [];
      for (const element of doc.head.children) {
        const attr = (name: string) => element.getAttribute(name);
        let entry: string;
        if (element.matches("meta[charset]")) entry = `charset ${attr("charset")}`;
        else if (element.matches('meta[name="viewport"]')) entry = `viewport ${attr("content")}`;
        else if (element.matches('meta[name="robots"]')) entry = `robots ${attr("content")}`;
        else if (element.matches('meta[name="description"]')) entry = "description";
        else if (element.matches("title")) entry = `title ${element.textContent}`;
        else if (element.matches('link[rel="stylesheet"]')) entry = "stylesheet";
        else if (element.matches('link[rel="preload"][as="image"]')) {
          entry = `image ${attr("href")}`;
          if (element.hasAttribute("crossorigin")) problems.push(`image preload attributes: ${element.outerHTML}`);
        } else if (element.matches('link[rel="preload"]')) {
          const family = /\/(unifrakturcook|geist-mono|geist)-latin-[^/]*\.woff2$/.exec(attr("href") ?? "")?.[1];
          entry = `font ${family ?? attr("href")}`;
          if (attr("as") !== "font" || attr("type") !== "font/woff2" || attr("crossorigin") !== "")
            problems.push(`font preload attributes: ${element.outerHTML}`);
        } else if (element.matches("script")) {
          entry = "scripts";
          if (element.hasAttribute("nomodule")) problems.push("a nomodule script in the head");
          else if (attr("type") !== "module" || !element.hasAttribute("async"))
            problems.push(`script not an async module: ${element.outerHTML}`);
        } else entry = element.outerHTML;
        if (!(entry === "scripts" && head.at(-1) === "scripts")) head.push(entry);
      }
      const body = [...doc.body.children].map((child) =>
        child.matches("div[hidden]") && child.childNodes.length === 0 ? "hidden div" : child.tagName.toLowerCase(),
      );
      const main = doc.querySelector("main");
      return {
        head,
        description: doc.querySelector('meta[name="description"]')?.getAttribute("content") ?? "",
        root: { lang: doc.documentElement.getAttribute("lang"), classes: doc.documentElement.className },
        body,
        mainChildren: main?.children.length ?? 0,
        gameChildren: doc.getElementById("game")?.childNodes.length ?? null,
        problems,
      };
    }, html);
  } finally {
    await page.close();
  }
}

describe("documents", () => {
  test.each(documents)("$path is delivered in the shared shell", async ({ path, head }) => {
    const response = await fetch(`${session.server.url}${path}`);
    expect(response.status).toBe(200);
    expect(response.headers.get("content-type")).toMatch(/^text\/html/);
    const shape = await deliveredShape(await response.text());
    expect(shape.head).toEqual(head);
    expect(shape.problems).toEqual([]);
    expect(shape.description).toMatch(/^A game of Solitaire\b.+\.$/);
    expect(shape.root.lang).toBe("en");
    expect(shape.body.slice(0, 2)).toEqual(["hidden div", "main"]);
    expect(shape.body.slice(2).every((tag) => tag === "script")).toBe(true);
    expect(shape.mainChildren).toBe(1);
    // The board arrives with the page's script; none of it is in the markup.
    expect(shape.gameChildren).toBe(path === "/" ? 0 : null);
  });

  test.each(documents)("$path shows its title, stays on its own origin and logs no error", async ({ path, title }) => {
    const opened = await openPage(session.browser, `${session.server.url}${path}`);
    try {
      if (path === "/") await opened.page.waitForSelector("#game button");
      await opened.page.waitForLoadState("networkidle");
      expect(await opened.page.title()).toBe(title);
      const foreign = opened.requests.filter((url) => !url.startsWith(`${session.server.url}/`) && !url.startsWith("data:"));
      expect(foreign).toEqual([]);
      expect(opened.errors).toEqual([]);
      const root = await opened.page.evaluate(() => {
        const style = getComputedStyle(document.documentElement);
        return {
          sans: style.getPropertyValue("--font-geist-sans").trim(),
          mono: style.getPropertyValue("--font-geist-mono").trim(),
          height: document.documentElement.getBoundingClientRect().height,
          viewport: innerHeight,
          smoothing: style.getPropertyValue("-webkit-font-smoothing"),
          main: document.querySelector("main")!.getBoundingClientRect().bottom,
        };
      });
      expect(root).toMatchObject({
        sans: '"Geist", "Geist Fallback"',
        mono: '"Geist Mono", "Geist Mono Fallback"',
        smoothing: "antialiased",
      });
      expect(root.height).toBe(root.viewport);
      // The body column lets main take the rest of the window's height.
      expect(root.main).toBeGreaterThanOrEqual(root.viewport);
    } finally {
      await opened.close();
    }
  });

  test("every document links the one style sheet, laid out faces, layers, globals, registrations", async () => {
    const sheets = await Promise.all(
      ["/", "/about", "/404"].map(async (path) => {
        const html = await (await fetch(`${session.server.url}${path}`)).text();
        return /<link rel="stylesheet" href="([^"]+)"/.exec(html)?.[1];
      }),
    );
    expect(new Set(sheets).size).toBe(1);
    const response = await fetch(`${session.server.url}${sheets[0]}`);
    expect(response.headers.get("content-type")).toMatch(/^text\/css/);
    const kinds: string[] = [];
    for (const statement of topLevelStatements(await response.text())) {
      const text = statement.trim();
      if (text === "" || text.startsWith("/*")) continue;
      const kind = text.startsWith("@font-face")
        ? "font faces"
        : text.startsWith("@layer")
          ? `layer ${/^@layer\s+([\w-]+)/.exec(text)?.[1]}`
          : text.startsWith("@property")
            ? "registrations"
            : "globals";
      if (kinds.at(-1) !== kind) kinds.push(kind);
    }
    expect(kinds).toEqual([
      "font faces",
      "layer properties",
      "layer theme",
      "layer base",
      "layer components",
      "layer utilities",
      "globals",
      "registrations",
    ]);
  });

  test("the not-found document has a second, identical name", async () => {
    const [first, second] = await Promise.all(
      ["/404.html", "/_not-found.html"].map(async (path) => Buffer.from(await (await fetch(`${session.server.url}${path}`)).arrayBuffer())),
    );
    expect(first!.includes(notFoundTitle)).toBe(true);
    expect(second!.equals(first!)).toBe(true);
  });
});

interface SchemeCase {
  scheme: "light" | "dark";
  body: [string, string];
  about: { background: string; text: string; paragraph: string; border: string };
  notFound: { background: string; text: string; rule: string };
}

const schemes: SchemeCase[] = [
  {
    scheme: "light",
    body: ["#ffffff", "#171717"],
    about: { background: "#fafafa", text: "#18181b", paragraph: "#52525c", border: "#e4e4e7" },
    notFound: { background: "#ffffff", text: "#000000", rule: "#0000004d" },
  },
  {
    scheme: "dark",
    body: ["#0a0a0a", "#ededed"],
    about: { background: "#000000", text: "#ffffff", paragraph: "#d4d4d8", border: "#27272a" },
    notFound: { background: "#000000", text: "#ffffff", rule: "#ffffff4d" },
  },
];

describe.each(schemes)("$scheme scheme", ({ scheme, body, about, notFound }) => {
  test("the shell's body and the About page take their colours", async () => {
    const opened = await openPage(session.browser, `${session.server.url}/about`, { colorScheme: scheme });
    try {
      const colours = await opened.page.evaluate(() => {
        const style = (selector: string) => getComputedStyle(document.querySelector(selector)!);
        const root = document.querySelector("main")!.firstElementChild!;
        const cards = [...document.querySelectorAll("main h2")].map((h) => h.parentElement!);
        return [
          style("body").backgroundColor,
          style("body").color,
          getComputedStyle(root).backgroundColor,
          getComputedStyle(root).color,
          style("h1").color,
          style("main p").color,
          ...cards.map((card) => getComputedStyle(card).borderTopColor),
          ...cards.map((card) => getComputedStyle(card.querySelector("ul")!).color),
          ...cards.map((card) => getComputedStyle(card.querySelector("h2")!).color),
        ];
      });
      const expected = [
        ...body,
        about.background,
        about.text,
        about.text,
        about.paragraph,
        about.border,
        about.border,
        "#d4d4d8",
        "#d4d4d8",
        "#fb2c36cc",
        "#3080ffcc",
      ];
      const painted = await paintedColours(opened.page, colours);
      painted.forEach((bytes, i) => {
        // lab values outside sRGB are clipped a little differently from the hex.
        expect(closeTo(bytes, hexBytes(expected[i]!), 8), `${colours[i]} painted as ${bytes}, want ${expected[i]}`).toBe(
          true,
        );
      });
    } finally {
      await opened.close();
    }
  });

  test("the not-found page replaces the body colours and draws its rule", async () => {
    const opened = await openPage(session.browser, `${session.server.url}/404`, { colorScheme: scheme });
    try {
      const colours = await opened.page.evaluate(() => [
        getComputedStyle(document.body).backgroundColor,
        getComputedStyle(document.body).color,
        getComputedStyle(document.querySelector(".error-h1")!).borderRightColor,
      ]);
      const painted = await paintedColours(opened.page, colours);
      const expected = [notFound.background, notFound.text, notFound.rule];
      painted.forEach((bytes, i) => expect(closeTo(bytes, hexBytes(expected[i]!)), colours[i]).toBe(true));
      // "404" and the sentence stand on one line in the middle of the window.
      const layout = await opened.page.evaluate(() => {
        const h1 = document.querySelector("h1")!.getBoundingClientRect();
        const h2 = document.querySelector("h2")!.getBoundingClientRect();
        return { h1, h2, width: innerWidth, height: innerHeight };
      });
      expect(layout.h1.top).toBe(layout.h2.top);
      expect(layout.h2.left).toBeGreaterThan(layout.h1.right);
      expect(Math.abs((layout.h1.left + layout.h2.right) / 2 - layout.width / 2)).toBeLessThan(2);
      expect(Math.abs(layout.h1.top + layout.h1.height / 2 - layout.height / 2)).toBeLessThan(2);
    } finally {
      await opened.close();
    }
  });
});

describe("About layout", () => {
  test.each([
    { width: 767, sideBySide: false, heading: ["30px", "36px"] },
    { width: 768, sideBySide: true, heading: ["36px", "40px"] },
    { width: 1280, sideBySide: true, heading: ["36px", "40px"] },
  ])("at $width px", async ({ width, sideBySide, heading }) => {
    const opened = await openPage(session.browser, `${session.server.url}/about`, { width, height: 900 });
    try {
      const layout = await opened.page.evaluate(() => {
        const cards = [...document.querySelectorAll("main h2")].map((h) => h.parentElement!.getBoundingClientRect());
        const grid = document.querySelector("main h2")!.parentElement!.parentElement!.getBoundingClientRect();
        const h1 = getComputedStyle(document.querySelector("h1")!);
        const root = document.querySelector("main")!.firstElementChild!;
        const hit = document.elementFromPoint(5, 5);
        return {
          cards,
          grid,
          heading: [h1.fontSize, h1.lineHeight],
          overflow: document.scrollingElement!.scrollWidth - document.scrollingElement!.clientWidth,
          decorationTakesClicks: !!hit && root.firstElementChild!.contains(hit),
        };
      });
      const [first, second] = layout.cards as [DOMRect, DOMRect];
      expect(layout.heading).toEqual(heading);
      expect(layout.grid.width).toBe(Math.min(896, width - 48));
      expect(layout.overflow).toBe(0);
      expect(layout.decorationTakesClicks).toBe(false);
      if (sideBySide) {
        const half = (layout.grid.width - 40) / 2;
        expect(first.width).toBeCloseTo(half, 1);
        expect(second.width).toBeCloseTo(half, 1);
        expect(second.left - first.right).toBeCloseTo(40, 1);
        expect(first.top + first.height / 2).toBeCloseTo(second.top + second.height / 2, 1);
      } else {
        for (const card of [first, second]) {
          expect(card.width).toBe(448);
          expect(card.left - layout.grid.left).toBeCloseTo(layout.grid.right - card.right, 1);
        }
        expect(second.top - first.bottom).toBeCloseTo(40, 1);
      }
    } finally {
      await opened.close();
    }
  });
});

describe("fonts and global rules", () => {
  const arial = execFileSync("fc-match", ["-f", "%{family[0]}", "Arial"], { encoding: "utf8" });

  test.each(["/", "/about"])("%s loads the three preloaded fonts once each", async (path) => {
    const opened = await openPage(session.browser, `${session.server.url}${path}`);
    try {
      const preloads = await opened.page.evaluate(async () => {
        const loaded = await Promise.all([
          document.fonts.load("700 16px UnifrakturCook", "About"),
          document.fonts.load("16px 'Geist Mono'", "UNDO"),
          document.fonts.load("16px Geist", "Solitaire"),
        ]);
        return {
          hrefs: [...document.querySelectorAll<HTMLLinkElement>('link[rel="preload"][as="font"]')].map((l) => l.href),
          status: loaded.map((faces) => faces.map((face) => face.status)),
        };
      });
      expect(preloads.hrefs).toHaveLength(3);
      expect(preloads.status).toEqual([["loaded"], ["loaded"], ["loaded"]]);
      // A preload the face does not pick up (other URL or CORS mode) would be
      // fetched a second time.
      for (const href of preloads.hrefs) {
        expect(opened.requests.filter((url) => url === href)).toHaveLength(1);
      }
    } finally {
      await opened.close();
    }
  });

  test("/ preloads the felt and the card back, and the board uses those loads", async () => {
    const opened = await openPage(session.browser, `${session.server.url}/`);
    try {
      await opened.page.waitForSelector("#game [data-dropzone]");
      await opened.page.waitForFunction(() => !document.querySelector("[data-board-pending]"));
      const hrefs = await opened.page.evaluate(() =>
        [...document.querySelectorAll<HTMLLinkElement>('link[rel="preload"][as="image"]')].map((l) => l.href),
      );
      expect(hrefs.map((href) => new URL(href).pathname).sort()).toEqual(["/cards/FDC.png", "/paper.png"]);
      // A preload that the background or the reveal's decode did not pick up
      // would be fetched a second time.
      for (const href of hrefs) expect(opened.requests.filter((url) => url === href)).toHaveLength(1);
    } finally {
      await opened.close();
    }
  });

  test("text is drawn in the family its element names, and in Arial elsewhere", async () => {
    const opened = await openPage(session.browser, `${session.server.url}/about`);
    try {
      await opened.page.evaluate(() => {
        const probe = document.createElement("p");
        probe.id = "probe";
        probe.textContent = "Plain body text";
        document.body.append(probe);
        // The engine names a node's fonts once it has laid the text out.
        return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      });
      const family = async (selector: string) => (await platformFonts(opened.page, selector))[0];
      expect(await family("h1")).toMatchObject({ familyName: "UnifrakturCook", isCustomFont: true });
      expect(await family("main p")).toMatchObject({ familyName: "Geist", isCustomFont: true });
      expect(await family("#probe")).toMatchObject({ familyName: arial, isCustomFont: false });
    } finally {
      await opened.close();
    }

    const home = await openPage(session.browser, `${session.server.url}/`);
    try {
      await home.page.waitForSelector("#game button");
      expect((await platformFonts(home.page, "#game button"))[0]).toMatchObject({
        familyName: "Geist Mono",
        isCustomFont: true,
      });
    } finally {
      await home.close();
    }
  });

  test("the Arial-based fallback faces take about the room of their web fonts", async () => {
    const opened = await openPage(session.browser, `${session.server.url}/about`);
    try {
      const boxes = await opened.page.evaluate(async () => {
        const pairs = [
          ["400", "Geist", "Geist Fallback"],
          ["400", "Geist Mono", "Geist Mono Fallback"],
          ["700", "UnifrakturCook", "UnifrakturCook Fallback"],
        ];
        const box = (weight: string, family: string) => {
          const span = document.createElement("span");
          span.style.cssText = `font: ${weight} 16px "${family}"; white-space: nowrap; position: absolute`;
          span.textContent = "This is a refactor of my previous solitaire game. NEW GAME";
          document.body.append(span);
          const { width, height } = span.getBoundingClientRect();
          span.remove();
          return { width, height };
        };
        const result = [];
        for (const [weight, web, fallback] of pairs as [string, string, string][]) {
          const faces = await document.fonts.load(`${weight} 16px "${fallback}"`, "a");
          await document.fonts.load(`${weight} 16px "${web}"`, "a");
          result.push({ fallback, loaded: faces.length === 1, web: box(weight, web), stand: box(weight, fallback) });
        }
        return result;
      });
      for (const { fallback, loaded, web, stand } of boxes) {
        expect(loaded, fallback).toBe(true);
        expect(stand.height, fallback).toBeCloseTo(web.height, 0);
        expect(Math.abs(stand.width / web.width - 1), fallback).toBeLessThan(0.1);
      }
    } finally {
      await opened.close();
    }
  });

  test.each([
    { width: 500, metrics: ["50px", "72px", "-60px"] },
    { width: 640, metrics: ["72px", "104px", "-82px"] },
    { width: 800, metrics: ["84px", "120px", "-94px"] },
    { width: 1024, metrics: ["96px", "136px", "-108px"] },
  ])("card metrics at $width px", async ({ width, metrics }) => {
    const opened = await openPage(session.browser, `${session.server.url}/`, { width });
    try {
      const values = await opened.page.evaluate(() => {
        const style = getComputedStyle(document.documentElement);
        return ["--card-width", "--card-height", "--card-overlap"].map((name) => style.getPropertyValue(name).trim());
      });
      expect(values).toEqual(metrics);
    } finally {
      await opened.close();
    }
  });

  test("the drop-zone mark overrides the utilities' borders and shadows", async () => {
    const opened = await openPage(session.browser, `${session.server.url}/about`);
    try {
      const marked = await opened.page.evaluate(() => {
        const card = document.querySelector("main h2")!.parentElement!;
        card.classList.add("shadow-lg", "dropzone-hover");
        // The mark eases in; read where it ends.
        for (const animation of card.getAnimations()) animation.finish();
        const style = getComputedStyle(card);
        return { border: style.borderTopColor, transform: style.transform, shadow: style.boxShadow };
      });
      expect(marked.border).toBe("rgb(251, 191, 36)");
      expect(marked.transform).toBe("matrix(1.04, 0, 0, 1.04, 0, 0)");
      expect(marked.shadow).toBe("rgba(251, 191, 36, 0.4) 0px 0px 0px 2px, rgba(251, 191, 36, 0.35) 0px 0px 18px 0px");
    } finally {
      await opened.close();
    }
  });
});

const ranks = ["A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"];
const suitLetters = ["S", "H", "D", "C"];
const facePaths = suitLetters.flatMap((suit) => ranks.map((rank) => `/cards/${rank}${suit}.svg`));

interface Served {
  path: string;
  status: number;
  type: string | null;
  width: number;
  height: number;
  viewBox: string | null;
  error: string | null;
}

describe("image assets", () => {
  test("all 52 faces, the back, the felt and the favicon are served and decode", async () => {
    const opened = await openPage(session.browser, `${session.server.url}/404`);
    try {
      const paths = [...facePaths, "/cards/FDC.png", "/paper.png", "/favicon.ico"];
      const served: Served[] = await opened.page.evaluate(
        (list) =>
          Promise.all(
            list.map(async (path) => {
              const response = await fetch(path);
              const bytes = await response.arrayBuffer();
              const result = {
                path,
                status: response.status,
                type: response.headers.get("content-type"),
                width: 0,
                height: 0,
                viewBox: null as string | null,
                error: null as string | null,
              };
              if (path.endsWith(".svg")) {
                const svg = new DOMParser().parseFromString(new TextDecoder().decode(bytes), "image/svg+xml");
                result.viewBox = svg.documentElement.getAttribute("viewBox");
              }
              const image = new Image();
              image.src = URL.createObjectURL(new Blob([bytes], { type: result.type ?? "" }));
              try {
                await image.decode();
                result.width = image.naturalWidth;
                result.height = image.naturalHeight;
              } catch (error) {
                result.error = String(error);
              }
              return result;
            }),
          ),
        paths,
      );
      const expected = (path: string): Partial<Served> => {
        if (path.endsWith(".svg")) return { type: "image/svg+xml", viewBox: "0 0 167.0869141 242.6669922" };
        if (path === "/cards/FDC.png") return { type: "image/png", width: 379, height: 530 };
        if (path === "/paper.png") return { type: "image/png", width: 1920, height: 1080 };
        return { type: "image/vnd.microsoft.icon" };
      };
      for (const item of served) {
        expect(item, item.path).toMatchObject({ status: 200, error: null, ...expected(item.path) });
        expect(item.width, item.path).toBeGreaterThan(0);
      }
    } finally {
      await opened.close();
    }
  });

  test("the favicon holds 32-bit images of 16, 32 and 48 pixels", async () => {
    const icon = Buffer.from(await (await fetch(`${session.server.url}/favicon.ico`)).arrayBuffer());
    expect([icon.readUInt16LE(0), icon.readUInt16LE(2)]).toEqual([0, 1]);
    const count = icon.readUInt16LE(4);
    const images = Array.from({ length: count }, (_, i) => {
      const entry = 6 + 16 * i;
      return { size: icon[entry] || 256, height: icon[entry + 1] || 256, bits: icon.readUInt16LE(entry + 6) };
    });
    expect(images.sort((a, b) => a.size - b.size)).toEqual([
      { size: 16, height: 16, bits: 32 },
      { size: 32, height: 32, bits: 32 },
      { size: 48, height: 48, bits: 32 },
    ]);
  });

  test("a contact sheet of the deck at 84 px wide is written for review", async () => {
    const opened = await openPage(session.browser, `${session.server.url}/404`, { width: 13 * 92 + 16, height: 4 * 130 + 16 });
    try {
      const sizes = await opened.page.evaluate(async (paths) => {
        document.head.querySelectorAll("style, link").forEach((node) => node.remove());
        document.body.replaceChildren();
        const sheet = document.createElement("div");
        sheet.id = "sheet";
        sheet.style.cssText =
          "display:grid;grid-template-columns:repeat(13,84px);gap:8px;padding:8px;background:#0d542b;width:max-content";
        const images = paths.map((path) => {
          const image = document.createElement("img");
          image.src = path;
          image.width = 84;
          image.alt = path;
          sheet.append(image);
          return image;
        });
        document.body.append(sheet);
        await Promise.all(images.map((image) => image.decode()));
        return images.map((image) => [image.getBoundingClientRect().width, image.getBoundingClientRect().height]);
      }, facePaths);
      // 84 px wide at the faces' own proportions.
      const expectedHeight = (84 * 242.6669922) / 167.0869141;
      for (const [width, height] of sizes) {
        expect(width).toBe(84);
        expect(height).toBeCloseTo(expectedHeight, 0);
      }
      const file = resolve(import.meta.dirname, "../../build/contact-sheet.png");
      mkdirSync(dirname(file), { recursive: true });
      writeFileSync(file, await opened.page.locator("#sheet").screenshot());
    } finally {
      await opened.close();
    }
  });
});
