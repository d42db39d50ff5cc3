// The options record of the fireworks display and its defaults.

export interface Range {
  min: number;
  max: number;
}

export interface PointerOptions {
  /** While the pointer is held, rockets are aimed at it. */
  click: boolean;
  /** Rockets are aimed at the last pointer position. */
  move: boolean;
  /** While the pointer is held, a launch is forced whenever fewer rockets than this are in flight. */
  max: number;
}

export interface Boundaries {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface SoundOptions {
  enabled: boolean;
  files: string[];
  /** Percent. */
  volume: Range;
}

export interface LineWidthOptions {
  explosion: Range;
  trace: Range;
}

export interface FireworksOptions {
  hue: Range;
  /** Launch position along the bottom edge, percent of the width. */
  rocketsPoint: Range;
  /** Alpha of the erasing fill that fades every frame's trails. */
  opacity: number;
  acceleration: number;
  friction: number;
  gravity: number;
  particles: number;
  /** Trail length of a spark, in stored positions. */
  explosion: number;
  mouse: PointerOptions;
  boundaries: Boundaries;
  sound: SoundOptions;
  /** Launch threshold compared with the frame loop's tick. */
  delay: Range;
  brightness: Range;
  decay: Range;
  /** Percentage chance that a spark flickers. */
  flickering: number;
  /** Growth rate of the tick. */
  intensity: number;
  /** Trail length of a rocket, in stored positions. */
  traceLength: number;
  /** Initial rocket speed, pixels per step. */
  traceSpeed: number;
  lineWidth: LineWidthOptions;
  lineStyle: CanvasLineCap;
  autoresize: boolean;
}

/** A partial options record: any key at any depth may be left out; lists are given whole. */
export type PartialOptions = DeepPartial<FireworksOptions>;

type DeepPartial<T> = {
  [K in keyof T]?: T[K] extends readonly unknown[] ? T[K] : T[K] extends object ? DeepPartial<T[K]> : T[K];
};

/** A fresh defaults record, so that no two engines share one. */
export function defaultOptions(): FireworksOptions {
  return {
    hue: { min: 0, max: 360 },
    rocketsPoint: { min: 50, max: 50 },
    opacity: 0.5,
    acceleration: 1.05,
    friction: 0.95,
    gravity: 1.5,
    particles: 50,
    explosion: 5,
    mouse: { click: false, move: false, max: 1 },
    boundaries: { x: 50, y: 50, width: 0, height: 0 },
    sound: {
      enabled: false,
      files: ["explosion0.mp3", "explosion1.mp3", "explosion2.mp3"],
      volume: { min: 4, max: 8 },
    },
    delay: { min: 30, max: 60 },
    brightness: { min: 50, max: 80 },
    decay: { min: 0.015, max: 0.03 },
    flickering: 50,
    intensity: 30,
    traceLength: 3,
    traceSpeed: 10,
    lineWidth: {
      explosion: { min: 1, max: 3 },
      trace: { min: 1, max: 2 },
    },
    lineStyle: "round",
    autoresize: true,
  };
}
