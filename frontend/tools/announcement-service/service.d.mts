import type { Server } from 'node:http';

export const snapshotPath: string;
export const eventsPath: string;

export interface ChannelOptions {
  record?: unknown;
  retryMs?: number | null;
  sendOnConnect?: boolean;
}

export interface Channel {
  setSnapshot(argument: { record: unknown; allowOlder?: boolean }): void;
  publish(argument: { record: unknown; allowOlder?: boolean }): void;
  close(): void;
}

export interface AnnouncementService {
  server: Server;
  url: string;
  defaultChannel: Channel;
  channel(origin: string, options?: ChannelOptions): Channel;
  removeChannel(origin: string): void;
  close(): Promise<void>;
}

export function startAnnouncementService(options?: {
  port?: number;
  allowedOrigins?: string[];
  channel?: ChannelOptions;
}): Promise<AnnouncementService>;
