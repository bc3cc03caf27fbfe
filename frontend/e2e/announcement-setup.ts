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
import { viteBuild } from './vite-build';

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
    viteBuild(['--mode', 'local-service', '--outDir', pageFolder], env),
    viteBuild(
      [
        'e2e/announcement-harness',
        ...['--config', 'vite.config.ts', '--mode', 'local-service', '--outDir', harnessFolder],
      ],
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
