import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import type { Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { TestProject } from 'vitest/node';

import { startControlServer } from '../tools/announcement-service/control.mjs';
import {
  startAnnouncementService,
  type AnnouncementService,
} from '../tools/announcement-service/service.mjs';

declare module 'vitest' {
  export interface ProvidedContext {
    announcementServiceUrl: string;
    announcementControlUrl: string;
    announcementPageFolder: string;
    announcementHarnessFolder: string;
  }
}

let service: AnnouncementService | undefined;
let control: Server | undefined;
let folder: string | undefined;

function viteBuild(args: string[], env: NodeJS.ProcessEnv): Promise<void> {
  return new Promise((resolve, reject) => {
    const child = spawn(
      process.execPath,
      ['node_modules/vite/bin/vite.js', 'build', '--emptyOutDir', '--logLevel', 'warn', ...args],
      // Vitest sets NODE_ENV to "test", which would give a development bundle.
      {
        env: { ...process.env, NODE_ENV: 'production', ...env },
        stdio: ['ignore', 'inherit', 'inherit'],
      },
    );
    child.once('error', reject);
    child.once('exit', (code) =>
      code === 0 ? resolve() : reject(new Error(`vite build ${args.join(' ')} ended with ${code}`)),
    );
  });
}

// The page is built once more, outside the source tree, against a real local service.
export async function setup(project: TestProject): Promise<void> {
  service = await startAnnouncementService({ allowedOrigins: ['quoravel://app'] });
  const controlServer = await startControlServer(service);
  control = controlServer.server;
  folder = await mkdtemp(join(tmpdir(), 'quoravel-announcements-'));
  const env = { VITE_ANNOUNCEMENT_API_BASE: service.url };
  const pageFolder = join(folder, 'page');
  const harnessFolder = join(folder, 'harness');
  await Promise.all([
    viteBuild(['--outDir', pageFolder], env),
    viteBuild(
      ['e2e/announcement-harness', '--config', 'vite.config.ts', '--outDir', harnessFolder],
      env,
    ),
  ]);
  project.provide('announcementServiceUrl', service.url);
  project.provide('announcementControlUrl', controlServer.url);
  project.provide('announcementPageFolder', pageFolder);
  project.provide('announcementHarnessFolder', harnessFolder);
}

export async function teardown(): Promise<void> {
  control?.close();
  control?.closeAllConnections();
  await service?.close();
  if (folder !== undefined) await rm(folder, { recursive: true, force: true });
}
