// A block element that hosts a fireworks display for its whole lifetime.
import type { HTMLAttributes, Ref } from "preact";
import { useEffect, useImperativeHandle, useRef } from "preact/hooks";
import { FireworksEngine, type Size } from "./fireworksEngine";
import type { Boundaries, FireworksOptions, PartialOptions } from "./options";

/** What a parent may do with the display, each call forwarded to the engine. */
export interface FireworksHandle {
  readonly isRunning: boolean;
  readonly currentOptions: FireworksOptions | undefined;
  start(): void;
  launch(count?: number): void;
  /** Stops and clears; the canvas stays in the layer. */
  stop(): void;
  /** Lets what is in the air burn out, then stops; the canvas stays in the layer. */
  waitStop(): Promise<void>;
  pause(): void;
  clear(): void;
  updateOptions(options: PartialOptions): void;
  updateSize(size?: Size): void;
  updateBoundaries(boundaries: Partial<Boundaries>): void;
}

export interface FireworksLayerProps extends Omit<HTMLAttributes<HTMLDivElement>, "ref"> {
  /** Read once, when the engine is created; later changes go through the handle. */
  options?: PartialOptions;
  autostart?: boolean;
  ref?: Ref<FireworksHandle>;
}

export function FireworksLayer({ options, autostart = true, children, ref, ...attributes }: FireworksLayerProps) {
  const element = useRef<HTMLDivElement>(null);
  const engine = useRef<FireworksEngine | null>(null);
  // The engine is made once for the element; these only seed it.
  const initial = useRef({ options, autostart });

  useEffect(() => {
    const container = element.current;
    if (!container) return;
    const fireworks = new FireworksEngine(container, initial.current.options ?? {});
    engine.current = fireworks;
    if (initial.current.autostart) fireworks.start();
    // The canvas leaves the document with the element, so it is not removed here.
    return () => fireworks.stop();
  }, []);

  useImperativeHandle(
    ref,
    (): FireworksHandle => ({
      get isRunning() {
        return engine.current?.isRunning ?? false;
      },
      get currentOptions() {
        return engine.current?.currentOptions;
      },
      start: () => engine.current?.start(),
      launch: (count) => engine.current?.launch(count),
      stop: () => engine.current?.stop(),
      waitStop: () => engine.current?.waitStop() ?? Promise.resolve(),
      pause: () => engine.current?.pause(),
      clear: () => engine.current?.clear(),
      updateOptions: (partial) => engine.current?.updateOptions(partial),
      updateSize: (size) => engine.current?.updateSize(size),
      updateBoundaries: (boundaries) => engine.current?.updateBoundaries(boundaries),
    }),
    [],
  );

  return (
    <div ref={element} {...attributes}>
      {children}
    </div>
  );
}
