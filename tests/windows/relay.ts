// The relay of the stand-in runtime's browser mode: the Linux side of
// solitaire.exe's web view. The stand-in EmbeddedBrowserWebView.dll, loaded
// by the real program under Wine through the SDK's loader, connects here over
// loopback (STANDIN_WEBVIEW2_RELAY) and speaks the line protocol of
// host/tests/windows/standin_runtime/browser_page.h; this side drives one
// Chromium page through the DevTools protocol (a playwright-core CDP
// session) and translates, in both directions, what WebView2 does:
//
//   Navigate, Reload, Stop        Page.navigate, Page.reload, Page.stopLoading
//   NavigationStarting            every document request of the page is held
//     (FrameNavigationStarting)   (Fetch.requestPaused) until the program has
//                                 decided; a cancel fails it as aborted, which
//                                 leaves the current document in place
//   ContentLoading                Page.frameNavigated of the main frame (commit)
//   NavigationCompleted           Page.loadEventFired, or the document
//                                 request's failure (Network.loadingFailed)
//   WebResourceRequested          every request of the page (Fetch.requestPaused);
//                                 the program's filters decide which it sees, and
//                                 its response is given back as it is
//                                 (Fetch.fulfillRequest), after the checks of
//                                 checkResponse below
//   chrome.webview                a script in every document (postMessage,
//                                 add/removeEventListener) over a binding
//                                 (Runtime.addBinding); the source is the main
//                                 frame's URL as the browser knows it
//   AddScriptToExecuteOnDocumentCreated
//                                 Page.addScriptToEvaluateOnNewDocument, after
//                                 chrome.webview's own script; a navigation the
//                                 program asks for waits until it is added
//   PostWebMessageAsJson/String   a "message" event in the page
//   bounds, zoom, scale           Emulation.setDeviceMetricsOverride: a viewport
//                                 of bounds / (zoom × scale) CSS pixels at a
//                                 device scale factor of zoom × scale
//   NewWindowRequested            Page.windowOpen; the new page is closed when
//                                 the program handled the request with no window
//   DownloadStarting              playwright's download event; cancelled when
//                                 the program cancels it
//   ProcessFailed                 Target.targetCrashed of the page's target:
//                                 RENDER_PROCESS_EXITED, its status as the reason,
//                                 its error code as the exit code
//
// The same relay also serves a plain HTTP gateway (serve()): each request is
// handed to the program as a WebResourceRequested of the page's origin, and
// its response sent back, so that other browsers and tests can load the pages
// exactly as solitaire.exe answers them.
import { createServer as createHttpServer, type IncomingMessage, type ServerResponse } from "node:http";
import { createServer, type Server as NetServer, type Socket } from "node:net";
import type { Browser, BrowserContext, CDPSession, Download, Page } from "playwright-core";
import { launchBrowser } from "../e2e/harness";

/** The origin solitaire.exe shows its pages at, and answers requests of. */
export const pageOrigin = "http://solitaire.localhost";

export interface ProgramResponse {
  uri: string;
  status: number;
  reason: string;
  headers: [string, string][];
  body: Buffer;
}

export interface ViewState {
  width: number;
  height: number;
  zoom: number;
  scale: number;
  visible: boolean;
}

type Message = { type: string; [key: string]: unknown };

interface RawResponse {
  status: unknown;
  reason: unknown;
  headers: unknown;
  body: unknown;
}

// The header names HTTP allows (RFC 9110's token).
const headerLine = /^([!#$%&'*+.^_`|~0-9A-Za-z-]+):[ \t]*([^\r\n\0]*?)[ \t]*$/;

/**
 * The program's response as the page would get it, or why it is not one.
 * WebView2.idl, CreateWebResourceResponse: an HTTP status code, a reason
 * phrase, and "the raw response header string delimited by newline", each
 * line an HTTP header "Name: value"; nothing here mends an answer that
 * breaks that.
 */
export function checkResponse(uri: string, raw: RawResponse): ProgramResponse | string {
  const { status, reason, headers, body } = raw;
  if (typeof status !== "number" || !Number.isInteger(status) || status < 100 || status > 599) {
    return `${uri}: status ${String(status)} is not an HTTP status code`;
  }
  if (typeof reason !== "string" || /[\r\n\0]/.test(reason)) {
    return `${uri}: the reason phrase ${JSON.stringify(reason)} cannot be sent`;
  }
  if (typeof headers !== "string" || typeof body !== "string") return `${uri}: the response has no headers or body`;
  const pairs: [string, string][] = [];
  if (headers !== "") {
    for (const line of headers.split(/\r?\n/)) {
      const match = headerLine.exec(line);
      if (!match) return `${uri}: the header line ${JSON.stringify(line)} is not "Name: value"`;
      pairs.push([match[1]!, match[2]!]);
    }
  }
  const bytes = Buffer.from(body, "base64");
  const length = pairs.find(([name]) => name.toLowerCase() === "content-length");
  if (length && Number(length[1]) !== bytes.length) {
    return `${uri}: Content-Length says ${length[1]}, the content has ${bytes.length} bytes`;
  }
  return { uri, status, reason, headers: pairs, body: bytes };
}

// Network.ResourceType as the stand-in names the runtime's contexts.
function contextOf(resourceType: string): string {
  const names: Record<string, string> = {
    Document: "document",
    Stylesheet: "stylesheet",
    Image: "image",
    Media: "media",
    Font: "font",
    Script: "script",
    XHR: "xml-http-request",
    Fetch: "fetch",
    TextTrack: "text-track",
    EventSource: "event-source",
    WebSocket: "websocket",
    Manifest: "manifest",
    SignedExchange: "signed-exchange",
    Ping: "ping",
    CSPViolationReport: "csp-violation-report",
  };
  return names[resourceType] ?? "other";
}

// Page.frameStartedNavigating's navigationType as COREWEBVIEW2_NAVIGATION_KIND.
function kindOf(navigationType: string | undefined): string {
  if (navigationType === "reload" || navigationType === "reloadBypassingCache") return "reload";
  if (navigationType === "historyDifferentDocument" || navigationType === "restore") return "back-or-forward";
  return "new-document";
}

// Target.targetCrashed's status as COREWEBVIEW2_PROCESS_FAILED_REASON.
function reasonOf(status: string): string {
  const reasons: Record<string, string> = {
    crashed: "crashed",
    killed: "terminated",
    oom: "out-of-memory",
    "failed to launch": "launch-failed",
    "abnormal exit": "abnormal-exit",
    "normal exit": "normal-exit",
    "integrity failure": "integrity-failure",
  };
  return reasons[status] ?? "unexpected";
}

// Network.loadingFailed's errorText as COREWEBVIEW2_WEB_ERROR_STATUS.
function webErrorOf(errorText: string): string {
  const errors: Record<string, string> = {
    "net::ERR_ABORTED": "operation-canceled",
    "net::ERR_CONNECTION_REFUSED": "cannot-connect",
    "net::ERR_CONNECTION_RESET": "connection-reset",
    "net::ERR_CONNECTION_ABORTED": "connection-aborted",
    "net::ERR_NAME_NOT_RESOLVED": "host-name-not-resolved",
    "net::ERR_TIMED_OUT": "timeout",
    "net::ERR_INVALID_RESPONSE": "error-http-invalid-server-response",
    "net::ERR_FAILED": "unexpected-error",
  };
  return errors[errorText] ?? "unknown";
}

// chrome.webview in the page's top-level documents, as WebView2 provides it:
// postMessage sends the value's JSON form to the program; the program's
// messages arrive as "message" events whose data is the posted value.
// The object is an instance of a class WebView that extends EventTarget, as
// the runtime's script reference describes it, with postMessage on the class.
const webviewScript = `(() => {
  if (window !== window.top) return;
  const binding = globalThis.__standinPostMessage;
  class WebView extends EventTarget {
    postMessage(message) {
      const json = JSON.stringify(message);
      if (json === undefined) throw new TypeError("chrome.webview.postMessage: the message has no JSON form");
      binding(json);
    }
  }
  const webview = new WebView();
  if (typeof window.chrome !== "object" || window.chrome === null) window.chrome = {};
  Object.defineProperty(window.chrome, "webview", { value: webview, enumerable: true });
  Object.defineProperty(window, "__standinDeliver", {
    value: (text, isJson) => {
      const event = new MessageEvent("message", { data: isJson ? JSON.parse(text) : text });
      Object.defineProperty(event, "source", { value: webview });
      EventTarget.prototype.dispatchEvent.call(webview, event);
    },
  });
})();`;

interface Navigation {
  id: number;
  loaderId: string | undefined;
  status: number;
}

export class Relay {
  /** Every departure from WebView2's contract the relay saw (bad responses, unanswered questions). */
  readonly errors: string[] = [];
  /** Every response the program gave, in order. */
  readonly responses: ProgramResponse[] = [];
  /** Every message of the program to the page. */
  readonly posted: string[] = [];
  /**
   * What the relay told and was told, in order, for a failed test's report;
   * also what it dropped: the program's messages that a navigation overtook,
   * and its answers to requests the page had given up.
   */
  readonly trace: string[] = [];
  readonly newWindows: { uri: string; handled: boolean; closed: boolean }[] = [];
  readonly downloads: { uri: string; cancelled: boolean }[] = [];
  view: ViewState | null = null;

  private socket: Socket | null = null;
  private pending = new Map<number, (answer: Message) => void>();
  private lastId = 0;
  private lastNavigationId = 0;
  private current: Navigation | null = null;
  private kinds = new Map<string, string>();
  private programNavigating = false;
  private mainFrameId = "";
  private mainFrameUrl = "about:blank";
  // The main frame's current document's context: where the program's
  // messages go, and the only one whose messages reach the program.
  private mainContext: number | undefined;
  private popupsToClose = 0;
  // The program's document-start scripts, added in the order it gave them.
  private scriptsAdded: Promise<void> = Promise.resolve();
  private unguarded: { url: string; html: string } | null = null;
  private loadWaiters: ((navigation: { success: boolean; status: number }) => void)[] = [];
  private readonly helloSeen: Promise<void>;
  private sayHello!: () => void;

  private constructor(
    private readonly server: NetServer,
    readonly browser: Browser,
    readonly context: BrowserContext,
    readonly page: Page,
    readonly cdp: CDPSession,
    private readonly browserCdp: CDPSession,
  ) {
    this.helloSeen = new Promise((done) => (this.sayHello = done));
  }

  /** A relay listening on loopback, with its page ready before the program starts. */
  static async start(): Promise<Relay> {
    const browser = await launchBrowser();
    // No viewport of playwright's own: the program's bounds set it.
    const context = await browser.newContext({ viewport: null, acceptDownloads: true });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    const browserCdp = await browser.newBrowserCDPSession();
    const server = createServer();
    await new Promise<void>((done, fail) => {
      server.once("error", fail);
      server.listen(0, "127.0.0.1", () => done());
    });
    const relay = new Relay(server, browser, context, page, cdp, browserCdp);
    await relay.prepare();
    server.on("connection", (socket) => relay.accept(socket));
    return relay;
  }

  /** For STANDIN_WEBVIEW2_RELAY. */
  get address(): string {
    const address = this.server.address();
    return `127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;
  }

  /** Resolves once the stand-in has connected. */
  connected(timeout = 60_000): Promise<void> {
    return withTimeout(this.helloSeen, timeout, "the stand-in did not connect to the relay");
  }

  /** The next NavigationCompleted the relay reports. */
  nextNavigationCompleted(timeout = 30_000): Promise<{ success: boolean; status: number }> {
    return withTimeout(new Promise((done) => this.loadWaiters.push(done)), timeout, "no navigation completed");
  }

  /** An expression evaluated in the page's main frame, through the DevTools session (which outlives a crash). */
  async evaluate<T>(expression: string): Promise<T> {
    const { result, exceptionDetails } = await this.cdp.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (exceptionDetails) throw new Error(`evaluation failed: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value as T;
  }

  /** The page as drawn, in device pixels. */
  async screenshot(): Promise<Buffer> {
    const { data } = await this.cdp.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }

  /** Crashes the page's renderer process, as a fault in the engine would. */
  crashRenderer(): void {
    this.cdp.send("Page.crash").catch(() => {}); // never answered: the renderer is gone
  }

  /** Asks the program's window to close, as the player's close button does (WM_CLOSE). */
  closeWindow(): void {
    this.tell({ type: "close-window" });
  }

  /** An HTTP gateway on loopback whose every answer is the program's. */
  async serve(): Promise<{ url: string; stop(): Promise<void> }> {
    const gateway = createHttpServer((request, response) => {
      this.relayHttp(request, response).catch((error: unknown) => {
        this.errors.push(`gateway: ${String(error)}`);
        if (!response.headersSent) response.writeHead(502);
        response.end();
      });
    });
    await new Promise<void>((done) => gateway.listen(0, "127.0.0.1", () => done()));
    const address = gateway.address();
    const port = typeof address === "object" && address ? address.port : 0;
    return {
      url: `http://127.0.0.1:${port}`,
      stop: () =>
        new Promise<void>((done) => {
          gateway.closeAllConnections();
          gateway.close(() => done());
        }),
    };
  }

  async close(): Promise<void> {
    this.socket?.destroy();
    await new Promise<void>((done) => this.server.close(() => done()));
    await this.browser.close().catch(() => {});
  }

  private async prepare(): Promise<void> {
    const { cdp } = this;
    const { frameTree } = await cdp.send("Page.getFrameTree");
    this.mainFrameId = frameTree.frame.id;
    const { targetInfo } = await cdp.send("Target.getTargetInfo");
    cdp.on("Fetch.requestPaused", (event) => void this.requestPaused(event));
    cdp.on("Page.frameStartedNavigating", (event) => this.kinds.set(event.loaderId, event.navigationType));
    cdp.on("Page.frameNavigated", ({ frame }) => {
      if (frame.parentId !== undefined) return;
      this.mainFrameUrl = frame.url + (frame.urlFragment ?? "");
      if (!this.current) return;
      this.tell({
        type: "content-loading",
        navigationId: this.current.id,
        uri: this.mainFrameUrl,
        errorPage: frame.unreachableUrl !== undefined,
      });
    });
    cdp.on("Page.navigatedWithinDocument", ({ frameId, url }) => {
      if (frameId !== this.mainFrameId) return;
      this.mainFrameUrl = url;
      this.tell({ type: "source-changed", uri: url });
    });
    // WebView2.idl, NavigationCompletedEventArgs::IsSuccess: FALSE also for a
    // document the server answered with 4xx (or 5xx); no error status is
    // documented for that case.
    cdp.on("Page.loadEventFired", () => {
      const status = this.current?.status ?? 0;
      this.completed(status < 400, status < 400 ? "" : "unknown");
    });
    cdp.on("Network.loadingFailed", ({ requestId, errorText }) => {
      if (this.current && requestId === this.current.loaderId) this.completed(false, webErrorOf(errorText));
    });
    cdp.on("Runtime.executionContextCreated", ({ context }) => {
      const aux = context.auxData as { frameId?: string; isDefault?: boolean } | undefined;
      if (aux?.frameId === this.mainFrameId && aux.isDefault) this.mainContext = context.id;
    });
    cdp.on("Runtime.executionContextDestroyed", ({ executionContextId }) => {
      if (this.mainContext === executionContextId) this.mainContext = undefined;
    });
    cdp.on("Runtime.executionContextsCleared", () => (this.mainContext = undefined));
    cdp.on("Runtime.bindingCalled", ({ name, payload, executionContextId }) => {
      // Only the top-level document's messages reach the program's WebMessageReceived.
      if (name !== "__standinPostMessage" || executionContextId !== this.mainContext) return;
      this.tell({ type: "message", source: this.mainFrameUrl, json: payload });
    });
    cdp.on("Page.windowOpen", ({ url, userGesture }) => void this.windowOpened(url, userGesture));
    this.context.on("page", (opened) => {
      if (opened === this.page) return;
      if (this.popupsToClose > 0) {
        this.popupsToClose--;
        void opened.close();
      }
    });
    this.page.on("download", (download) => void this.downloadStarted(download));
    this.browserCdp.on("Target.targetCrashed", ({ targetId, status, errorCode }) => {
      if (targetId !== targetInfo.targetId) return;
      this.tell({ type: "process-failed", kind: "render-process-exited", reason: reasonOf(status), exitCode: errorCode });
    });
    await this.browserCdp.send("Target.setDiscoverTargets", { discover: true });
    await cdp.send("Page.enable");
    await cdp.send("Page.setLifecycleEventsEnabled", { enabled: true });
    await cdp.send("Network.enable");
    // Every request reaches the program, as none would come from a cache of the runtime's.
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    await cdp.send("Runtime.enable");
    await cdp.send("Runtime.addBinding", { name: "__standinPostMessage" });
    await cdp.send("Page.addScriptToEvaluateOnNewDocument", { source: webviewScript });
    await cdp.send("Fetch.enable", { patterns: [{ urlPattern: "*", requestStage: "Request" }] });
  }

  private accept(socket: Socket): void {
    if (this.socket) {
      this.errors.push("a second stand-in connected");
      socket.destroy();
      return;
    }
    this.socket = socket;
    socket.setNoDelay(true);
    let pending = "";
    socket.on("data", (chunk) => {
      pending += chunk.toString("utf8");
      let end: number;
      while ((end = pending.indexOf("\n")) >= 0) {
        const line = pending.slice(0, end);
        pending = pending.slice(end + 1);
        try {
          this.receive(JSON.parse(line) as Message);
        } catch (error) {
          this.errors.push(`not a message: ${line.slice(0, 200)} (${String(error)})`);
        }
      }
    });
    socket.on("error", () => {});
  }

  private tell(message: Message): void {
    this.trace.push(`→ ${JSON.stringify(message).slice(0, 300)}`);
    this.socket?.write(`${JSON.stringify(message)}\n`);
  }

  /** A message the program must answer ("decided"). */
  private ask(message: Message, timeout = 30_000): Promise<Message> {
    const id = ++this.lastId;
    const answered = new Promise<Message>((done) => this.pending.set(id, done));
    if (!this.socket) return Promise.reject(new Error(`no stand-in to ask: ${message.type}`));
    this.tell({ ...message, id });
    return withTimeout(answered, timeout, `the program did not answer ${message.type} ${String(message.uri ?? "")}`).finally(() =>
      this.pending.delete(id),
    );
  }

  private receive(message: Message): void {
    if (message.type !== "decided") this.trace.push(`← ${JSON.stringify(message).slice(0, 300)}`);
    switch (message.type) {
      case "hello":
        this.sayHello();
        break;
      case "decided":
        this.pending.get(message.id as number)?.(message);
        break;
      case "script": {
        const source = String(message.source);
        this.scriptsAdded = this.scriptsAdded
          .then(() => this.cdp.send("Page.addScriptToEvaluateOnNewDocument", { source }))
          .then(
            () => {},
            (error: unknown) => void this.errors.push(`script: ${String(error)}`),
          );
        break;
      }
      case "navigate":
        this.programNavigating = true;
        void this.scriptsAdded
          .then(() => this.cdp.send("Page.navigate", { url: String(message.uri) }))
          .catch((error: unknown) => this.errors.push(`navigate: ${String(error)}`));
        break;
      case "reload":
        this.programNavigating = true;
        void this.scriptsAdded.then(() => this.cdp.send("Page.reload", {})).catch(() => {});
        break;
      case "stop":
        void this.cdp.send("Page.stopLoading").catch(() => {});
        break;
      case "view":
        void this.setView(message as unknown as ViewState);
        break;
      case "post": {
        const isJson = typeof message.json === "string";
        const text = String(isJson ? message.json : message.string);
        this.posted.push(text);
        // To the document shown now: a message that a navigation overtakes is
        // discarded (WebView2.idl, PostWebMessageAsJson).
        const expression = `window.__standinDeliver?.(${JSON.stringify(text)}, ${isJson})`;
        const contextId = this.mainContext;
        if (contextId === undefined) break;
        void this.cdp.send("Runtime.evaluate", { expression, contextId }).catch(() => this.trace.push(`· discarded: ${text.slice(0, 300)}`));
        break;
      }
      case "closed":
        break;
      default:
        this.errors.push(`unknown message from the stand-in: ${message.type}`);
    }
  }

  private async setView(view: ViewState): Promise<void> {
    this.view = view;
    if (view.width <= 0 || view.height <= 0) return;
    const factor = view.zoom * view.scale;
    await this.cdp
      .send("Emulation.setDeviceMetricsOverride", {
        width: Math.round(view.width / factor),
        height: Math.round(view.height / factor),
        deviceScaleFactor: factor,
        mobile: false,
      })
      .catch((error: unknown) => this.errors.push(`view: ${String(error)}`));
  }

  private completed(success: boolean, error: string): void {
    const navigation = this.current;
    if (!navigation) return;
    this.current = null;
    this.reportCompleted(navigation.id, success, navigation.status, error);
  }

  private reportCompleted(navigationId: number, success: boolean, status: number, error: string): void {
    this.tell({ type: "navigation-completed", navigationId, success, status, error });
    for (const waiter of this.loadWaiters.splice(0)) waiter({ success, status });
  }

  /**
   * The test's own hand, past the program: the page shows `html` at `url`
   * (of another origin) without the program hearing of the navigation or
   * answering its request, as if its guard had been got round. What the
   * program still must refuse is then tested against a real document there.
   */
  async showUnguarded(url: string, html: string): Promise<void> {
    this.unguarded = { url, html };
    const completed = this.nextNavigationCompleted();
    await this.cdp.send("Page.navigate", { url });
    await completed;
  }

  private async requestPaused(event: {
    requestId: string;
    request: { url: string; method: string; headers: Record<string, string> };
    frameId: string;
    resourceType: string;
    networkId?: string;
    redirectedRequestId?: string;
  }): Promise<void> {
    const { requestId, request, resourceType, frameId } = event;
    const headers = Object.entries(request.headers);
    if (this.unguarded?.url === request.url) {
      const { html } = this.unguarded;
      this.unguarded = null;
      this.current = { id: ++this.lastNavigationId, loaderId: event.networkId, status: 200 };
      await this.cdp.send("Fetch.fulfillRequest", {
        requestId,
        responseCode: 200,
        responseHeaders: [{ name: "Content-Type", value: "text/html; charset=utf-8" }],
        body: Buffer.from(html).toString("base64"),
      });
      return;
    }
    try {
      let mainDocument = false;
      if (resourceType === "Document") {
        const frame = frameId !== this.mainFrameId;
        const navigationId = ++this.lastNavigationId;
        const userInitiated = frame || !this.programNavigating;
        if (!frame) this.programNavigating = false;
        const decided = await this.ask({
          type: "navigation-starting",
          navigationId,
          uri: request.url,
          userInitiated,
          redirected: event.redirectedRequestId !== undefined,
          frame,
          kind: kindOf(event.networkId ? this.kindFor(event.networkId) : undefined),
          headers,
        });
        if (decided.cancel) {
          await this.cdp.send("Fetch.failRequest", { requestId, errorReason: "Aborted" });
          if (!frame) this.reportCompleted(navigationId, false, 0, "operation-canceled");
          return;
        }
        if (!frame) {
          this.current = { id: navigationId, loaderId: event.networkId, status: 0 };
          mainDocument = true;
        }
      }
      const decided = await this.ask({ type: "request", uri: request.url, method: request.method, headers, context: contextOf(resourceType) });
      if (decided.unfiltered || decided.response === null) {
        await this.cdp.send("Fetch.continueRequest", { requestId });
        return;
      }
      const checked = typeof decided.error === "string" ? decided.error : checkResponse(request.url, decided.response as RawResponse);
      if (typeof checked === "string") {
        this.errors.push(checked);
        await this.cdp.send("Fetch.failRequest", { requestId, errorReason: "Failed" });
        return;
      }
      this.responses.push(checked);
      if (mainDocument && this.current) this.current.status = checked.status;
      await this.cdp.send("Fetch.fulfillRequest", {
        requestId,
        responseCode: checked.status,
        ...(checked.reason ? { responsePhrase: checked.reason } : {}),
        responseHeaders: checked.headers.map(([name, value]) => ({ name, value })),
        body: checked.body.toString("base64"),
      });
    } catch (error) {
      // Chromium's word for a paused request that is no longer there; each
      // is settled once here, so the page dropped it while the program was
      // answering (a navigation left the document that made it), and the
      // answer has nowhere to go, as in the runtime.
      if (String(error).includes("Invalid InterceptionId")) {
        this.trace.push(`· abandoned: ${request.url}`);
        return;
      }
      this.errors.push(`${request.url}: ${String(error)}`);
      await this.cdp.send("Fetch.failRequest", { requestId, errorReason: "Failed" }).catch(() => {});
    }
  }

  /** The navigation type Page.frameStartedNavigating gave the navigation. */
  private kindFor(loaderId: string): string | undefined {
    const kind = this.kinds.get(loaderId);
    this.kinds.delete(loaderId);
    return kind;
  }

  private async windowOpened(uri: string, userGesture: boolean): Promise<void> {
    try {
      const decided = await this.ask({ type: "new-window", uri, userInitiated: userGesture });
      const refused = decided.handled === true && decided.newWindow !== true;
      if (refused) {
        const popup = this.context.pages().find((opened) => opened !== this.page);
        if (popup) await popup.close();
        else this.popupsToClose++;
      }
      this.newWindows.push({ uri, handled: decided.handled === true, closed: refused });
    } catch (error) {
      this.errors.push(`new window ${uri}: ${String(error)}`);
    }
  }

  private async downloadStarted(download: Download): Promise<void> {
    try {
      const decided = await this.ask({ type: "download", uri: download.url(), name: download.suggestedFilename() });
      this.downloads.push({ uri: download.url(), cancelled: decided.cancel === true });
      // Chromium has begun the download before the program decides; a
      // cancelled one is stopped and whatever it wrote is deleted (which
      // waits for the download's end, so it is not waited for here).
      if (decided.cancel) {
        await download.cancel();
        download.delete().catch((error: unknown) => this.errors.push(`download ${download.url()}: ${String(error)}`));
      }
    } catch (error) {
      this.errors.push(`download ${download.url()}: ${String(error)}`);
    }
  }

  private async relayHttp(request: IncomingMessage, response: ServerResponse): Promise<void> {
    const uri = pageOrigin + (request.url ?? "/");
    const headers: [string, string][] = [];
    for (let i = 0; i + 1 < request.rawHeaders.length; i += 2) headers.push([request.rawHeaders[i]!, request.rawHeaders[i + 1]!]);
    const destination = String(request.headers["sec-fetch-dest"] ?? "");
    const context = { document: "document", script: "script", style: "stylesheet", image: "image", font: "font" }[destination] ?? "fetch";
    const decided = await this.ask({ type: "request", uri, method: request.method ?? "GET", headers, context });
    const checked =
      decided.unfiltered || decided.response === null
        ? `${uri}: the program did not answer`
        : typeof decided.error === "string"
          ? decided.error
          : checkResponse(uri, decided.response as RawResponse);
    if (typeof checked === "string") {
      this.errors.push(checked);
      response.writeHead(502, { "Content-Type": "text/plain" });
      response.end(checked);
      return;
    }
    this.responses.push(checked);
    response.writeHead(checked.status, checked.reason || undefined, checked.headers.flat());
    response.end(checked.body);
  }
}

function withTimeout<T>(promise: Promise<T>, milliseconds: number, what: string): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const timeout = new Promise<never>((_, fail) => {
    timer = setTimeout(() => fail(new Error(`${what} within ${milliseconds} ms`)), milliseconds);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}
