import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The page's size and speed, measured on the built page in Chromium: reports figures, never fails
// on one.
export default defineConfig({
  root: fileURLToPath(new URL('..', import.meta.url)),
  test: {
    include: ['perf/**/*.perf-run.ts'],
    environment: 'node',
    globalSetup: ['./e2e/global-setup.ts'],
    testTimeout: 120_000,
    hookTimeout: 60_000,
  },
});
