// The pages of solitaire.exe in Chromium, each request answered by the
// program through WebResourceRequested: the About page and the not-found
// page as the bundle serves them (solitaire-serve, the same bundle and
// server code natively, is the reference), and what the program keeps the
// page from doing: leaving its origin, opening windows, downloading.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { startServer, type Server } from "../e2e/harness";
import { chromiumPrefix, startGame, waitForBoard, type Game } from "./program";
import { pageOrigin } from "./relay";

let game: Game;
let reference: Server;

beforeAll(async () => {
  reference = await startServer();
  game = await startGame({ name: "pages", prefix: chromiumPrefix });
  await waitForBoard(game.relay);
});

afterAll(async () => {
  await game?.stop();
  await reference?.stop();
});

/** The page goes to `path` by itself, as a link would take it; the navigation's outcome. */
async function follow(path: string): Promise<{ success: boolean; status: number }> {
  const completed = game.relay.nextNavigationCompleted();
  await game.relay.page.evaluate((target) => {
    location.href = target;
  }, path);
  return completed;
}

describe("pages of solitaire.exe", () => {
  // A missing path gets the bundle's fallback, the home page; the not-found
  // page has a path of its own.
  test.each([
    { path: "/about", shown: "h1", text: /^About/ },
    { path: "/404", shown: "h1", text: /^404/ },
    { path: "/no/such/page", shown: "button", text: /^Undo$/i },
  ])("$path: every response's status, type and bytes as the bundle's", async ({ path, shown, text }) => {
    const first = game.relay.responses.length;
    const { status } = await fetch(`${reference.url}${path}`);
    expect(await follow(path)).toEqual({ success: true, status });
    await expect.poll(() => game.relay.page.locator(shown).first().textContent()).toMatch(text);
    await game.relay.page.waitForLoadState("networkidle");

    // Late answers of the page before (the home page preloads the deck) may come first.
    const responses = game.relay.responses.slice(first);
    const document = responses.findIndex((response) => new URL(response.uri).pathname === path);
    expect(document).toBeGreaterThanOrEqual(0);
    expect(responses.length - document).toBeGreaterThan(1); // the document's scripts, style sheet and fonts too
    for (const response of responses) {
      const url = new URL(response.uri);
      expect(url.origin).toBe(pageOrigin);
      const expected = await fetch(`${reference.url}${url.pathname}${url.search}`);
      const type = response.headers.find(([name]) => name.toLowerCase() === "content-type")?.[1];
      expect({ path: url.pathname, status: response.status, type }).toEqual({
        path: url.pathname,
        status: expected.status,
        type: expected.headers.get("content-type"),
      });
      expect(response.body.equals(Buffer.from(await expected.arrayBuffer())), `${url.pathname}: the bytes differ`).toBe(true);
    }
    expect(game.relay.errors, game.describe()).toEqual([]);
  });

  test("a page of another origin is never shown: its navigation is cancelled before it starts", async () => {
    await follow("/about");
    const before = game.relay.page.url();
    expect(await follow("https://example.com/")).toEqual({ success: false, status: 0 });
    expect(game.relay.page.url()).toBe(before);
    const refused = game.log().find((record) => record.kind === "navigation-starting" && record.values.url === "https://example.com/");
    expect(refused?.values.cancel).toBe("1");
  });

  test("a new window is refused and closed, a download cancelled", async () => {
    await follow("/about");
    const { page, context } = game.relay;
    await page.evaluate(() => void window.open("/about"));
    await expect.poll(() => game.relay.newWindows.length).toBe(1);
    expect(game.relay.newWindows[0]).toEqual({ uri: `${pageOrigin}/about`, handled: true, closed: true });
    await expect.poll(() => context.pages().length).toBe(1);

    await page.evaluate(() => {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob(["saved game"], { type: "text/plain" }));
      link.download = "game.txt";
      document.body.append(link);
      link.click();
    });
    await expect.poll(() => game.relay.downloads.length).toBe(1);
    expect(game.relay.downloads[0]).toMatchObject({ cancelled: true });
    expect(game.log().find((record) => record.kind === "download-starting")?.values).toMatchObject({ cancel: "1" });
  });
});
