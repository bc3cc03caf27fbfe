import { defineConfig } from 'vitest/config';

// Benchmarks report figures and never fail on them.
export default defineConfig({
  test: {
    include: ['bench/**/*.bench-run.ts'],
    environment: 'node',
    testTimeout: 120_000,
  },
});
