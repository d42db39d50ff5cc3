// The relay's reading of the program's responses: what WebView2 takes is
// passed on unchanged, anything else is refused with the reason, never
// mended.
import { describe, expect, test } from "vitest";
import { checkResponse } from "./relay";

const uri = "http://solitaire.localhost/index.html";
const body = Buffer.from("<!doctype html>").toString("base64");
const response = (fields: Partial<{ status: unknown; reason: unknown; headers: unknown; body: unknown }>) =>
  checkResponse(uri, { status: 200, reason: "OK", headers: "Content-Type: text/html", body, ...fields });

describe("responses the relay refuses", () => {
  test.each([
    { what: "a status below 100", fields: { status: 99 }, error: /status 99 is not/ },
    { what: "a status above 599", fields: { status: 600 }, error: /status 600 is not/ },
    { what: "a fractional status", fields: { status: 200.5 }, error: /status 200.5 is not/ },
    { what: "a reason phrase with a line break", fields: { reason: "OK\r\nX-Evil: 1" }, error: /reason phrase/ },
    { what: "a header line without a colon", fields: { headers: "Content-Type text/html" }, error: /is not "Name: value"/ },
    { what: "a header name with a space", fields: { headers: "Content Type: text/html" }, error: /is not "Name: value"/ },
    { what: "headers ended by a newline", fields: { headers: "Content-Type: text/html\r\n" }, error: /is not "Name: value"/ },
    { what: "headers split by CR alone", fields: { headers: "Content-Type: text/html\rX-A: b" }, error: /is not "Name: value"/ },
    { what: "an empty line between headers", fields: { headers: "Content-Type: text/html\r\n\r\nX-A: b" }, error: /is not "Name: value"/ },
    { what: "a Content-Length other than the content's", fields: { headers: "Content-Length: 3" }, error: /Content-Length says 3/ },
  ])("$what", ({ fields, error }) => {
    expect(response(fields)).toMatch(error);
  });
});

test("a well-formed response is passed on as it is", () => {
  expect(response({ status: 404, reason: "", headers: "Content-Type: text/html\r\nX-Empty: \r\nContent-Length: 15" })).toEqual({
    uri,
    status: 404,
    reason: "",
    headers: [
      ["Content-Type", "text/html"],
      ["X-Empty", ""],
      ["Content-Length", "15"],
    ],
    body: Buffer.from("<!doctype html>"),
  });
  expect(response({ headers: "" })).toMatchObject({ headers: [] });
  // "Delimited by newline": CR LF or LF alone.
  expect(response({ headers: "Content-Type: text/html\nX-A: b" })).toMatchObject({
    headers: [
      ["Content-Type", "text/html"],
      ["X-A", "b"],
    ],
  });
});
