// @vitest-environment jsdom
import { createRef, render } from "preact";
import { useState } from "preact/hooks";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { FireworksLayer, type FireworksHandle } from "./FireworksLayer";
import { RecordingContext } from "./celebration.fixtures";
import { VictoryOverlay } from "./VictoryOverlay";

let host: HTMLDivElement;
let observed: Set<Element>;

beforeEach(() => {
  observed = new Set();
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
    () => new RecordingContext() as unknown as CanvasRenderingContext2D,
  );
  vi.stubGlobal(
    "ResizeObserver",
    class {
      observe = (element: Element) => void observed.add(element);
      unobserve = (element: Element) => void observed.delete(element);
    },
  );
  vi.stubGlobal("requestAnimationFrame", vi.fn(() => 1));
  vi.stubGlobal("cancelAnimationFrame", vi.fn());
  host = document.createElement("div");
  document.body.append(host);
});

afterEach(() => {
  act(() => render(null, host));
  host.remove();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("FireworksLayer", () => {
  test("renders one element with one canvas and a running engine", () => {
    const handle = createRef<FireworksHandle>();
    act(() => render(<FireworksLayer ref={handle} className="layer" data-kind="fireworks" />, host));
    const layer = host.querySelector("div.layer")!;
    expect(layer.getAttribute("data-kind")).toBe("fireworks");
    expect(layer.querySelectorAll("canvas")).toHaveLength(1);
    expect(handle.current!.isRunning).toBe(true);
    expect([...observed]).toEqual([layer]);
  });

  test("leaves the engine stopped when autostart is off, and the handle drives it", () => {
    const handle = createRef<FireworksHandle>();
    act(() => render(<FireworksLayer ref={handle} autostart={false} options={{ hue: { max: 120 } }} />, host));
    expect(handle.current!.isRunning).toBe(false);
    expect(handle.current!.currentOptions!.hue).toEqual({ min: 0, max: 120 });
    handle.current!.start();
    expect(handle.current!.isRunning).toBe(true);
    handle.current!.stop();
    expect(handle.current!.isRunning).toBe(false);
    expect(host.querySelectorAll("canvas")).toHaveLength(1);
  });

  test("stops its engine when the element is removed", () => {
    const handle = createRef<FireworksHandle>();
    let hide = () => {};
    function Toggle() {
      const [shown, setShown] = useState(true);
      hide = () => setShown(false);
      return shown ? <FireworksLayer ref={handle} /> : null;
    }
    act(() => render(<Toggle />, host));
    const probe = handle.current!;
    act(() => hide());
    expect(probe.isRunning).toBe(false);
    expect(observed.size).toBe(0);
    expect(cancelAnimationFrame).toHaveBeenCalled();
    expect(host.querySelector("canvas")).toBeNull();
  });
});

describe("VictoryOverlay", () => {
  test("shows the fireworks under the dialog; the button restarts once per press", () => {
    const onRestart = vi.fn();
    act(() => render(<VictoryOverlay onRestart={onRestart} />, host));
    const [fireworks, dialog] = [...host.children] as HTMLElement[];
    expect(fireworks!.className).toContain("z-40");
    expect(fireworks!.className).toContain("pointer-events-none");
    expect(fireworks!.querySelector("canvas")).not.toBeNull();
    expect(dialog!.className).toContain("z-50");
    expect(dialog!.querySelector("h1")!.textContent).toBe("You Won!");
    expect(dialog!.querySelectorAll("svg path")).toHaveLength(6);
    const button = dialog!.querySelector("button")!;
    expect(button.textContent).toBe("New Game");
    act(() => dialog!.click());
    expect(onRestart).not.toHaveBeenCalled();
    act(() => button.click());
    expect(onRestart).toHaveBeenCalledTimes(1);
  });

  test("without onRestart the button does nothing", () => {
    act(() => render(<VictoryOverlay />, host));
    expect(() => act(() => host.querySelector("button")!.click())).not.toThrow();
  });

  test("a re-render of the screen around it keeps the one engine and its canvas", () => {
    const onRestart = () => {};
    let bump = () => {};
    function Screen() {
      const [count, setCount] = useState(0);
      bump = () => setCount((n) => n + 1);
      return (
        <div data-count={count}>
          <VictoryOverlay onRestart={onRestart} />
        </div>
      );
    }
    act(() => render(<Screen />, host));
    const canvas = host.querySelector("canvas");
    const contexts = vi.mocked(HTMLCanvasElement.prototype.getContext).mock.calls.length;
    act(() => bump());
    act(() => bump());
    expect(host.querySelector("canvas")).toBe(canvas);
    expect(vi.mocked(HTMLCanvasElement.prototype.getContext).mock.calls.length).toBe(contexts);
  });
});
