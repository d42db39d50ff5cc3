import { defineConfig } from "vitest/config";

// Unit tests live beside the code they test as *.test.ts(x). Browser tests
// against the real bundle live under tests/ and run through their own runner.
export default defineConfig({
  test: {
    include: ["web/**/*.test.{ts,tsx}", "scripts/**/*.test.{ts,tsx}"],
    environment: "node",
  },
});
