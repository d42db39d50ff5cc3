// solitaire.exe of the Windows cross-build, started under Wine with the
// stand-in runtime in browser mode: its web view is the relay's Chromium
// page. Each run gets a scratch folder for the stand-in's log and the
// program's standard error.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { mkdirSync, readFileSync, rmSync } from "node:fs";
import { join, resolve } from "node:path";
import { Relay } from "./relay";

const root = resolve(import.meta.dirname, "../..");
/** The Windows build (make test-windows), or SOLITAIRE_WINDOWS_BUILD. */
export const windowsBuild = process.env.SOLITAIRE_WINDOWS_BUILD ?? join(root, "build/windows");
const program = join(windowsBuild, "bin/solitaire.exe");
// Where the stand-in runtime's CMake folder puts it (STANDIN_WEBVIEW2_FOLDER).
const runtimeFolder = join(windowsBuild, "tests/windows/standin_runtime/runtime");
const wineRun = join(root, "scripts/wine-run.sh");
/** The Wine prefix of the tests of this folder (the e2e run through the program has its own). */
export const chromiumPrefix = join(windowsBuild, "wine-prefix-chromium");
const policyKey = "HKLM\\Software\\Policies\\Microsoft\\Edge\\WebView2\\BrowserExecutableFolder";

/** A path of this machine as Wine's Z: drive shows it. */
export const windowsPath = (path: string) => `Z:${path.replace(/\//g, "\\")}`;

export interface StandinRecord {
  kind: string;
  fields: string[];
  /** The key=value fields. */
  values: Record<string, string>;
}

/** The stand-in's log (log.h): tab-separated fields, with \\, \t, \r and \n escaped. */
export function readStandinLog(path: string): StandinRecord[] {
  let text: string;
  try {
    text = readFileSync(path, "utf8");
  } catch {
    return [];
  }
  const unescape = (field: string) =>
    field.replace(/\\(.)/g, (_, c: string) => ({ t: "\t", r: "\r", n: "\n", "\\": "\\" })[c] ?? c);
  return text
    .split("\n")
    .filter((line) => line !== "")
    .map((line) => {
      const [kind = "", ...fields] = line.replace(/\r$/, "").split("\t").map(unescape);
      const values: Record<string, string> = {};
      for (const field of fields) {
        const at = field.indexOf("=");
        if (at > 0) values[field.slice(0, at)] = field.slice(at + 1);
      }
      return { kind, fields, values };
    });
}

export interface Game {
  readonly relay: Relay;
  readonly folder: string;
  /** The program's exit status once it has ended (null: killed). */
  readonly exited: Promise<number | null>;
  standardError(): string;
  log(): StandinRecord[];
  /** What a failed expectation should show of the run. */
  describe(): string;
  /** Closes the window and waits for the program (killing it after `timeout`); the exit status. */
  stop(timeout?: number): Promise<number | null>;
}

export interface GameOptions {
  /** A name for the scratch folder. */
  name: string;
  /** The Wine prefix, one per test group so that groups may run side by side. */
  prefix: string;
  /** A relay of the caller's (to prepare its page first); by default a new one, closed by stop(). */
  relay?: Relay;
  environment?: Record<string, string>;
}

function wine(prefix: string, args: string[], environment: Record<string, string> = {}): ChildProcess {
  return spawn("bash", [wineRun, ...args], {
    env: { ...process.env, WINEPREFIX: prefix, ...environment },
    stdio: ["ignore", "ignore", "pipe"],
  });
}

/** Points the prefix's WebView2 policy for solitaire.exe at the stand-in runtime. */
function useStandinRuntime(prefix: string): void {
  const result = spawnSync(
    "bash",
    [wineRun, "reg", "add", policyKey, "/v", "solitaire.exe", "/d", windowsPath(runtimeFolder), "/f"],
    { env: { ...process.env, WINEPREFIX: prefix }, encoding: "utf8" },
  );
  if (result.status !== 0) throw new Error(`cannot set the WebView2 policy in ${prefix}: ${result.stderr}`);
}

/** solitaire.exe with its web view behind a relay, once the stand-in has connected. */
export async function startGame(options: GameOptions): Promise<Game> {
  const folder = join(windowsBuild, "chromium-scratch", options.name);
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  useStandinRuntime(options.prefix);
  const ownRelay = !options.relay;
  const relay = options.relay ?? (await Relay.start());
  const logFile = join(folder, "log.txt");
  const child = wine(options.prefix, [program], {
    STANDIN_WEBVIEW2_RELAY: relay.address,
    STANDIN_WEBVIEW2_LOG: windowsPath(logFile),
    ...options.environment,
  });
  let stderr = "";
  child.stderr?.on("data", (chunk: Buffer) => (stderr += chunk.toString("utf8")));
  const exited = new Promise<number | null>((done) => child.once("exit", (code) => done(code)));
  const game: Game = {
    relay,
    folder,
    exited,
    standardError: () => stderr.replace(/\r/g, ""),
    log: () => readStandinLog(logFile),
    describe: () =>
      [
        `standard error:\n${game.standardError()}`,
        `relay errors:\n${relay.errors.join("\n")}`,
        `relay trace (last 40):\n${relay.trace.slice(-40).join("\n")}`,
        `stand-in log (${logFile}), last 40 lines:\n${readFileSync(logFile, { encoding: "utf8", flag: "a+" }).split("\n").slice(-40).join("\n")}`,
      ].join("\n\n"),
    stop: async (timeout = 15_000) => {
      if (child.exitCode === null && child.signalCode === null) {
        relay.closeWindow();
        const ended = await Promise.race([exited.then(() => true), new Promise((done) => setTimeout(() => done(false), timeout))]);
        if (!ended) {
          spawnSync("bash", ["-c", 'wineserver -k || /usr/lib/wine/wineserver64 -k || true'], { env: { ...process.env, WINEPREFIX: options.prefix } });
          child.kill("SIGKILL");
        }
      }
      const status = await exited;
      if (ownRelay) await relay.close();
      return status;
    },
  };
  try {
    await Promise.race([
      relay.connected(),
      exited.then((code) => {
        throw new Error(`solitaire.exe ended with ${code} before its web view connected`);
      }),
    ]);
  } catch (error) {
    await game.stop(1000);
    throw new Error(`${String(error)}\n${game.describe()}`);
  }
  return game;
}

/** The home page shown and dealt in the relay's page. */
export async function waitForBoard(relay: Relay, timeout = 60_000): Promise<void> {
  await relay.page.waitForFunction(() => document.querySelectorAll('[data-dropzone="tableau"] > div > *').length === 28, undefined, {
    timeout,
  });
  await relay.page.waitForFunction(() => document.querySelector("[data-board-pending]") === null, undefined, { timeout });
}

/** The text of solitaire.exe's next message box, once it has been answered with OK (answer_message_box.exe). */
export function answerMessageBox(prefix: string, seconds = 30): Promise<string> {
  const helper = join(windowsBuild, "tests/windows/shell_tests/answer_message_box.exe");
  const child = spawn("bash", [wineRun, helper, "solitaire.exe", String(seconds)], {
    env: { ...process.env, WINEPREFIX: prefix },
    stdio: ["ignore", "pipe", "inherit"],
  });
  let text = "";
  child.stdout?.on("data", (chunk: Buffer) => (text += chunk.toString("utf8")));
  return new Promise((done, fail) =>
    child.once("exit", (code) => (code === 0 ? done(text) : fail(new Error(`no message box of solitaire.exe within ${seconds} s`)))),
  );
}

/** The Wine prefix of the e2e suite's run through solitaire.exe, apart from the tests above. */
const e2ePrefix = join(windowsBuild, "wine-prefix-e2e");
let e2eRuns = 0;

/** solitaire.exe as the e2e suite's server: its pages through the relay's HTTP gateway. */
export async function startWindowsServer(): Promise<{ url: string; stop(): Promise<void> }> {
  const game = await startGame({ name: `e2e-${++e2eRuns}-${process.pid}`, prefix: e2ePrefix });
  await waitForBoard(game.relay);
  const gateway = await game.relay.serve();
  return {
    url: gateway.url,
    stop: async () => {
      await gateway.stop();
      const errors = [...game.relay.errors];
      await game.stop();
      if (errors.length > 0) throw new Error(`solitaire.exe's answers broke WebView2's contract:\n${errors.join("\n")}`);
    },
  };
}
