import { defineConfig } from "vitest/config";

// Browser tests: each file drives Debian's Chromium through playwright-core
// against build/solitaire-serve, which answers from the compiled-in bundle.
export default defineConfig({
  test: {
    include: ["tests/e2e/**/*.test.ts"],
    environment: "node",
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // Files run side by side, each with its own server and browser (make
    // test-e2e passes the machine's cores), except against solitaire.exe,
    // whose runs share one Wine prefix.
    fileParallelism: process.env.SOLITAIRE_E2E_SERVER !== "windows",
    maxWorkers: Number(process.env.SOLITAIRE_TEST_JOBS) || undefined,
    // A loaded machine may take seconds over a step; a poll waits for a state
    // the test needs, so waiting longer never lets a fault through.
    expect: { poll: { timeout: 10_000 } },
  },
});
