import type { Server } from 'node:http';
import type { AddressInfo } from 'node:net';

import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, expect, inject } from 'vitest';

import type { CachedAnnouncement } from '../src/announcements/announcement';
import { announcementCacheKey } from '../src/announcements/cache';
// @ts-expect-error: a plain JavaScript tool without type declarations.
import { serveFolder } from '../tools/serve-dist.mjs';
import { launchBrowser } from './browser';

export type SnapshotAnswer =
  | { kind: 'record'; record?: unknown; status?: number; delayMs?: number }
  | { kind: 'raw'; body: string; status?: number; contentType?: string; delayMs?: number }
  | { kind: 'slow'; body: string; chunkBytes: number; intervalMs: number }
  | { kind: 'endless'; head: string; chunk: string; intervalMs: number }
  | { kind: 'flood' } & Flooding
  | { kind: 'hold' };

/** `head`, then `chunk` over and over at about this rate; `tail` after `totalBytes`, if given. */
export interface Flooding {
  head?: string;
  chunk: string;
  bytesPerSecond: number;
  totalBytes?: number;
  tail?: string;
}

export interface RequestHeaders {
  origin: string | null;
  cookie: string | null;
  authorization: string | null;
  cacheControl: string | null;
  pragma: string | null;
  lastEventId: string | null;
  names: string[];
}

export interface ChannelStats {
  snapshots: { id: number; outcome: string; headers: RequestHeaders; sentBytes?: number }[];
  streams: { outcome: string; headers: RequestHeaders; sentBytes?: number }[];
  openStreams: number;
  held: number[];
  record: unknown;
}

export interface StreamEvent {
  event?: string | null;
  data: string;
}

/** Sends a command to a channel of the service: "default" or an origin. */
export async function serviceCommand<Result = unknown>(
  channel: string,
  command: string,
  argument: object = {},
): Promise<Result> {
  const name = encodeURIComponent(channel);
  const response = await fetch(`${inject('announcementControlUrl')}/channels/${name}/${command}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(argument),
  });
  const result = (await response.json()) as Result & { error?: string };
  if (!response.ok) throw new Error(`${command}: ${result.error ?? response.status}`);
  return result;
}

/** One test's own channel of the shared service, reached from the test's own page origin. */
export class FeedChannel {
  constructor(
    readonly origin: string,
    readonly pageUrl: string,
    private readonly pageServer: Server,
  ) {}

  private command<Result = unknown>(command: string, argument: object = {}): Promise<Result> {
    return serviceCommand<Result>(this.origin, command, argument);
  }

  /** Drops this origin's channel, so its requests reach the default one without CORS. */
  forget() {
    return this.command('remove');
  }

  open(options: { record?: unknown; retryMs?: number; sendOnConnect?: boolean }) {
    return this.command('open', options);
  }
  setSnapshot(record: unknown, allowOlder = false) {
    return this.command('setSnapshot', { record, allowOlder });
  }
  publish(record: unknown, allowOlder = false) {
    return this.command('publish', { record, allowOlder });
  }
  sendEvents(events: StreamEvent[], spreadMs = 0) {
    return this.command('sendEvents', { events, spreadMs });
  }
  planSnapshots(...answers: SnapshotAnswer[]) {
    return this.command('planSnapshots', { answers });
  }
  release(id: number | null, answer: SnapshotAnswer = { kind: 'record' }) {
    return this.command('release', { id, answer });
  }
  refuseStreams(refusal: { status?: number; contentType?: string } | null) {
    return this.command('refuseStreams', { refusal });
  }
  dropStreams(mode: 'destroy' | 'end' = 'destroy') {
    return this.command('dropStreams', { mode });
  }
  floodStreams(flooding: Flooding) {
    return this.command('floodStreams', flooding);
  }
  stats() {
    return this.command<ChannelStats>('stats');
  }
  async close(): Promise<void> {
    await this.command('remove');
    await new Promise<void>((resolve) => {
      this.pageServer.close(() => resolve());
      this.pageServer.closeAllConnections();
    });
  }
}

/**
 * Serves a built folder from a fresh origin and opens the service's channel for that origin, so
 * every test has a service state and a local storage of its own.
 */
export async function openChannel(
  options: { record?: unknown; retryMs?: number; sendOnConnect?: boolean } = {},
  folder: string = inject('announcementPageFolder'),
): Promise<FeedChannel> {
  const pageServer = (await serveFolder(folder)) as Server;
  const { port } = pageServer.address() as AddressInfo;
  const origin = `http://127.0.0.1:${port}`;
  const channel = new FeedChannel(origin, `${origin}/`, pageServer);
  await channel.open(options);
  return channel;
}

export function record(
  revision: number,
  text = `公告第${revision}号：`,
  extra: Partial<CachedAnnouncement> & Record<string, unknown> = {},
): CachedAnnouncement {
  const href = `https://example.com/${revision}`;
  return { text, href, enabled: true, revision, updatedAt: '', ...extra };
}

export interface BannerState {
  text: string;
  href: string;
}

/**
 * Watches the page from its first script on: every banner state (null when there is none) and
 * every write of the stored announcement, so a test can tell what was ever shown or stored.
 */
function watchPage(key: string): void {
  const log = { banners: [] as (string | null)[], writes: [] as string[] };
  (window as unknown as { feedLog: typeof log }).feedLog = log;
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (this: Storage, name: string, value: string) {
    if (name === key) log.writes.push(value);
    setItem.call(this, name, value);
  };
  const note = () => {
    if (document.querySelector('.app-shell') === null) return;
    const track = document.querySelector('.announcement-track');
    const state = track === null ? null : track.textContent;
    if (log.banners.length === 0 || log.banners[log.banners.length - 1] !== state) {
      log.banners.push(state);
    }
  };
  new MutationObserver(note).observe(document, {
    subtree: true,
    childList: true,
    characterData: true,
  });
}

function seedStorage([key, value]: [string, string]): void {
  // Only on the tab's first load, so a reload starts from what the page itself stored.
  if (window.sessionStorage.getItem('seeded') === null) {
    window.sessionStorage.setItem('seeded', '1');
    window.localStorage.setItem(key, value);
  }
}

export interface FeedPage {
  context: BrowserContext;
  page: Page;
  errors: string[];
}

export async function openFeedPage(
  browser: Browser,
  url: string,
  options: {
    stored?: string;
    clock?: boolean;
    viewport?: { width: number; height: number };
    reducedMotion?: boolean;
    folder?: string;
  } = {},
): Promise<FeedPage> {
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 1024, height: 728 },
    locale: 'zh-CN',
    reducedMotion: options.reducedMotion === true ? 'reduce' : 'no-preference',
  });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (options.stored !== undefined) {
    const seed: [string, string] = [announcementCacheKey, options.stored];
    await page.addInitScript(seedStorage, seed);
  }
  await page.addInitScript(watchPage, announcementCacheKey);
  if (options.clock === true) {
    await page.clock.install();
    // Time stands still until a test moves it: on a busy machine, time flowing by itself would
    // bring the next poll early.
    await page.clock.pauseAt(Date.now() + 1000);
  }
  await page.goto(url);
  return { context, page, errors };
}

export function bannerState(page: Page): Promise<BannerState | null> {
  return page.evaluate(() => {
    const track = document.querySelector('.announcement-track');
    const link = track?.querySelector('a');
    if (track === null || link === null || link === undefined) return null;
    return { text: track.firstChild?.nodeValue ?? '', href: link.getAttribute('href') ?? '' };
  });
}

export function storedAnnouncement(page: Page): Promise<unknown> {
  return page.evaluate((key) => {
    const text = window.localStorage.getItem(key);
    return text === null ? null : (JSON.parse(text) as unknown);
  }, announcementCacheKey);
}

export interface FeedLog {
  banners: (string | null)[];
  writes: string[];
}

export function feedLog(page: Page): Promise<FeedLog> {
  return page.evaluate(() => (window as unknown as { feedLog: FeedLog }).feedLog);
}

/** The banner as a record: what a served record should look like once shown. */
export function shownAs(served: CachedAnnouncement): BannerState {
  return { text: served.text.trim(), href: served.href.trim() };
}

export type StartFeed = (
  options?: Parameters<typeof openChannel>[0],
  pageOptions?: Parameters<typeof openFeedPage>[2],
  prepare?: (feed: FeedChannel) => Promise<unknown>,
) => Promise<{ feed: FeedChannel; page: Page }>;

/**
 * One browser for the test file; each test gets a channel, an origin and a page of its own,
 * closed after it, and fails if the page threw.
 */
export function setUpFeedPages(): StartFeed {
  let browser: Browser;
  let channel: FeedChannel | undefined;
  let opened: FeedPage | undefined;

  beforeAll(async () => {
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser.close();
  });
  afterEach(async () => {
    const errors = opened?.errors ?? [];
    await opened?.context.close();
    await channel?.close();
    opened = undefined;
    channel = undefined;
    expect(errors).toEqual([]);
  });

  return async (options = {}, pageOptions = {}, prepare = async () => {}) => {
    channel = await openChannel(options, pageOptions.folder);
    await prepare(channel);
    opened = await openFeedPage(browser, channel.pageUrl, pageOptions);
    return { feed: channel, page: opened.page };
  };
}

export const settleBriefly = (page: Page) => page.waitForTimeout(300);
export const online = (page: Page) =>
  page.evaluate(() => window.dispatchEvent(new Event('online')));
export const snapshotCount = async (feed: FeedChannel) => (await feed.stats()).snapshots.length;

/** `expect.poll` with room for a loaded machine: only a failure waits this long. */
export function eventually<T>(read: () => Promise<T> | T, options: { timeout?: number } = {}) {
  return expect.poll(read, { timeout: 15_000, interval: 50, ...options });
}
