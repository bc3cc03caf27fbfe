import react from '@vitejs/plugin-react';
import { loadEnv, type Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// `npm run build` sets NODE_ENV itself; a `vite build` run by hand with NODE_ENV (or a .env file's
// NODE_ENV) saying otherwise would ship React's development build, so it stops instead.
const releaseIsProduction: Plugin = {
  name: 'release-is-production',
  apply: 'build',
  configResolved(config) {
    if (config.mode === 'production' && !config.isProduction) {
      throw new Error(
        `A release build must be a production build, but NODE_ENV is ${process.env.NODE_ENV}; ` +
          'build it with `npm run build`.',
      );
    }
  },
};

export default defineConfig(({ mode }) => {
  // A release build always talks to the program's own service: say so instead of ignoring silently.
  if (mode === 'production' && loadEnv(mode, process.cwd()).VITE_ANNOUNCEMENT_API_BASE) {
    console.warn(
      'VITE_ANNOUNCEMENT_API_BASE is ignored by a release build; ' +
        'use `vite build --mode local-service` for a page that talks to a local service.',
    );
  }
  // The shell serves dist from its own origin, so every asset is linked relatively.
  return {
    base: './',
    plugins: [react(), releaseIsProduction],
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
  };
});
