import { existsSync } from 'node:fs';
import type { Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { TestProject } from 'vitest/node';

// @ts-expect-error: a plain JavaScript tool without type declarations.
import { serveFolder } from '../tools/serve-dist.mjs';

declare module 'vitest' {
  export interface ProvidedContext {
    pageUrl: string;
  }
}

let server: Server | undefined;

export async function setup(project: TestProject): Promise<void> {
  if (!existsSync('dist/index.html')) {
    throw new Error('Build the page first (npm run build): dist/index.html is missing.');
  }
  server = (await serveFolder('dist')) as Server;
  const { port } = server.address() as AddressInfo;
  project.provide('pageUrl', `http://127.0.0.1:${port}/`);
}

export async function teardown(): Promise<void> {
  await new Promise<void>((resolve) => {
    if (server === undefined) resolve();
    else server.close(() => resolve());
  });
}
