import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

// The shell serves dist from its own origin, so every asset is linked relatively.
export default defineConfig({
  base: './',
  plugins: [react()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    modulePreload: false,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/index-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
      },
    },
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}'],
    environment: 'jsdom',
    setupFiles: ['./src/test-setup.ts'],
    // A component test of half a second took over five on a machine busy compiling the host.
    testTimeout: 30_000,
  },
});
