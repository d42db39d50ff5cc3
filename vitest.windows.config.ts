import { defineConfig } from "vitest/config";

// solitaire.exe of the Windows cross-build under Wine, its web view a real
// Chromium page behind the stand-in runtime's relay (tests/windows/relay.ts).
// CTest runs each file as one windows.chromium test after `make test-windows`
// has built the program and the stand-in.
export default defineConfig({
  test: {
    include: ["tests/windows/**/*.test.ts"],
    environment: "node",
    testTimeout: 120_000,
    hookTimeout: 180_000,
    fileParallelism: false,
    // Each step crosses Wine and the relay: polls get more than a second.
    expect: { poll: { timeout: 15_000 } },
  },
});
