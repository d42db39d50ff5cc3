import { defineConfig } from "vitest/config";

// The game in its own web engine: WebKitGTK in the host's window, driven
// through WebKitWebDriver, and the lifecycle of build/solitaire, on a virtual
// X server that the global set-up starts (and on a Weston of its own, the
// Wayland test).
export default defineConfig({
  test: {
    include: ["tests/webkit/**/*.test.ts"],
    environment: "node",
    globalSetup: ["tests/webkit/display.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
