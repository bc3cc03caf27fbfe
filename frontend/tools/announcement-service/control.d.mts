import type { Server } from 'node:http';

import type { AnnouncementService } from './service.mjs';

export function startControlServer(
  service: AnnouncementService,
  port?: number,
): Promise<{ server: Server; url: string }>;
