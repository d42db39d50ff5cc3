// The command bridge of solitaire.exe from a real page: a script's request
// through chrome.webview answered by the program, a call with a value JSON
// cannot carry refused by the page's side of the bridge, and the same
// request from a document of another origin refused.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import { chromiumPrefix, startGame, waitForBoard, type Game } from "./program";
import { pageOrigin } from "./relay";

const version = (JSON.parse(readFileSync(join(import.meta.dirname, "../../package.json"), "utf8")) as { version: string }).version;
let game: Game;

beforeAll(async () => {
  game = await startGame({ name: "bridge", prefix: chromiumPrefix });
  await waitForBoard(game.relay);
});

afterAll(async () => {
  await game?.stop();
});

/** Posts a version request through chrome.webview and waits for the program's message back. */
const askVersion = (id: number) =>
  game.relay.evaluate<unknown>(`new Promise((answered) => {
    chrome.webview.addEventListener("message", (event) => answered(event.data), { once: true });
    chrome.webview.postMessage({ id: ${id}, family: "app", command: "version" });
  })`);

test("a request through chrome.webview gets the program's answer", async () => {
  expect(await askVersion(7)).toEqual({ id: 7, result: version });
  const asked = game.log().find((record) => record.kind === "web-message");
  expect(asked?.values.source).toBe(`${pageOrigin}/index.html`);
  expect(game.relay.posted).toContain(JSON.stringify({ id: 7, result: version }));
});

test("a call JSON cannot carry whole is refused in the page at once, and the next call is answered", async () => {
  const refused = await game.relay.evaluate<string>(`(() => {
    try {
      chrome.webview.postMessage({ id: 9, family: "app", command: "version", args: { f() {} } });
      return "posted";
    } catch (error) {
      return String(error.message);
    }
  })()`);
  expect(refused).toBe("solitaire bridge: the call cannot be sent: a function at the call.args.f");
  expect(await askVersion(10)).toEqual({ id: 10, result: version });
});

test("the same request from a document of another origin is refused", async () => {
  await game.relay.showUnguarded("https://elsewhere.example/", "<!doctype html><title>elsewhere</title>");
  const answer = (await askVersion(8)) as { id: number; error?: string; result?: unknown };
  expect(answer.id).toBe(8);
  expect(answer.result).toBeUndefined();
  expect(answer.error).toEqual(expect.any(String));
  expect(game.log().some((record) => record.kind === "web-message" && record.values.source === "https://elsewhere.example/")).toBe(true);
});
