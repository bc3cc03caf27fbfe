import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

import type { Browser } from 'playwright-core';
import { afterAll, describe, expect, inject, it } from 'vitest';

import type { PageProbe } from './announcement-harness/harness';
import { openChannel, record, type FeedChannel } from './announcement-fixtures';
import { launchBrowser } from './browser';
import { sampleWhile, treeResidentBytes } from './process-memory';

// The feed against a service that floods it, in Chromium and, when the test command hands over
// the driver program, in WebKitGTK, the engine of the desktop program. The harness page mounts the
// feed and reports a 50 ms timer's longest pause; memory is that of the engine's processes.

const webkitDriver = process.env.QUORAVEL_WEBKIT_DRIVER;

const megabyte = 1024 * 1024;
const floodBytesPerSecond = 25 * megabyte;
// Sixteen seconds of flood: far beyond what the page may hold, well short of what an unbounded
// page needs to crash the machine.
const floodBudgetBytes = 400 * megabyte;
const floodTimeLimitMs = 60_000;
// Generous: the page holds at most a few tens of megabytes of one answer or event, and its
// longest pause under a loaded machine stays well below a second.
const memoryGrowthBound = 256 * megabyte;
const pauseBoundMs = 5000;

interface ProbedPage {
  reports: { at: number; probe: PageProbe }[];
  /** How the page ended early (its web process died), or null while it runs. */
  ended(): string | null;
  /** Resident memory of the engine's processes, in bytes. */
  memory(): number;
  close(): Promise<void>;
}

type Engine = (url: string) => Promise<ProbedPage>;

let browser: Browser | undefined;

const chromium: Engine = async (url) => {
  browser ??= await launchBrowser();
  const context = await browser.newContext({ viewport: { width: 1024, height: 728 } });
  const page = await context.newPage();
  const reports: ProbedPage['reports'] = [];
  let ended: string | null = null;
  page.on('crash', () => (ended = 'crashed'));
  await page.exposeFunction('reportProbe', (text: string) => {
    reports.push({ at: performance.now(), probe: JSON.parse(text) as PageProbe });
  });
  await page.goto(url);
  return {
    reports,
    ended: () => ended,
    memory: () => treeResidentBytes(process.pid, (command) => command.includes('chromium')),
    close: () => context.close(),
  };
};

const webkit: Engine = async (url) => {
  const driver = spawn(webkitDriver as string, [url, '300'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const reports: ProbedPage['reports'] = [];
  let ended: string | null = null;
  const exited = new Promise((resolve) => driver.once('exit', resolve));
  createInterface({ input: driver.stdout }).on('line', (line) => {
    if (line.startsWith('title {')) {
      reports.push({ at: performance.now(), probe: JSON.parse(line.slice(6)) as PageProbe });
    } else if (!line.startsWith('title ')) {
      ended = line;
    }
  });
  return {
    reports,
    ended: () => ended,
    memory: () => treeResidentBytes(driver.pid as number),
    close: async () => {
      driver.kill('SIGTERM');
      const killer = setTimeout(() => driver.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(killer);
    },
  };
};

afterAll(async () => {
  await browser?.close();
});

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Waits for the check to hold; false when it still fails after the time given. */
async function until(check: () => Promise<boolean> | boolean, timeoutMs: number): Promise<boolean> {
  const deadline = performance.now() + timeoutMs;
  while (performance.now() < deadline) {
    if (await check()) return true;
    await sleep(100);
  }
  return false;
}

/**
 * The longest time the page did not run its timer: its own figure (`timerPauseMs`, since it
 * loaded), or a silence seen here between its reports, which come every 250 ms.
 */
function longestPause(page: ProbedPage, from: number): number {
  const reports = page.reports.filter((report) => report.at >= from);
  let longest = reports.at(-1)?.probe.longestPauseMs ?? 0;
  let last = from;
  for (const { at } of reports) {
    longest = Math.max(longest, at - last);
    last = at;
  }
  return Math.round(Math.max(longest, performance.now() - last));
}

const bannerOf = (served: { text: string; href: string }) => served.text + served.href;
const lastBanner = (page: ProbedPage) => page.reports.at(-1)?.probe.banner;

function report(engine: string, name: string, figures: object): void {
  console.log(`[feed in ${engine}] ${name}: ${JSON.stringify(figures)}`);
}

/**
 * Stops sampling memory, reports what the flood did to the page and checks what every case asks
 * of it: still running, memory bounded, no long pause.
 */
function expectPageHeldOut(
  engine: string,
  name: string,
  page: ProbedPage,
  memory: ReturnType<typeof sampleWhile>,
  started: number,
  flood: { outcome?: string; sentBytes?: number; floodMs?: number },
): void {
  const { first, peak } = memory.stop();
  const { outcome, sentBytes = 0, floodMs } = flood;
  const figures = {
    outcome,
    sentMB: Math.round(sentBytes / megabyte),
    floodMs,
    memoryMB: Math.round(first / megabyte),
    growthMB: Math.round((peak - first) / megabyte),
    longestPauseMs: longestPause(page, started),
    timerPauseMs: page.reports.at(-1)?.probe.longestPauseMs,
    ended: page.ended(),
  };
  report(engine, name, figures);
  expect(figures.ended).toBeNull();
  expect(peak - first).toBeLessThan(memoryGrowthBound);
  expect(figures.longestPauseMs).toBeLessThan(pauseBoundMs);
}

async function withPage(
  engine: Engine,
  feed: FeedChannel,
  test: (page: ProbedPage) => Promise<void>,
): Promise<void> {
  const url = `${feed.pageUrl}?probe-service=${encodeURIComponent(inject('announcementServiceUrl'))}`;
  const page = await engine(url);
  try {
    expect(await until(() => page.reports.length > 0, 30_000)).toBe(true);
    await test(page);
  } finally {
    await page.close();
    await feed.close();
  }
}

const openHarnessChannel = () =>
  openChannel({ record: record(1), sendOnConnect: false }, inject('announcementHarnessFolder'));

const endlessText = { head: '{"text":"', chunk: 'x'.repeat(64 * 1024) };

function hostileCases(name: string, engine: Engine): void {
  it('answers a poll with a body that never ends: the page gives up on it and goes on', async () => {
    const feed = await openHarnessChannel();
    await feed.planSnapshots({ kind: 'flood', ...endlessText, bytesPerSecond: floodBytesPerSecond });
    await withPage(engine, feed, async (page) => {
      const memory = sampleWhile(() => page.memory());
      const started = performance.now();
      const snapshot = async () => (await feed.stats()).snapshots[0];
      await until(async () => {
        const { outcome, sentBytes = 0 } = (await snapshot()) ?? {};
        return outcome === 'aborted' || sentBytes >= floodBudgetBytes || page.ended() !== null;
      }, floodTimeLimitMs);
      const { outcome, sentBytes = 0 } = (await snapshot()) ?? {};
      const floodMs = Math.round(performance.now() - started);
      await feed.publish(record(2));
      const followed = await until(() => lastBanner(page) === bannerOf(record(2)), 20_000);
      const flood = { outcome, sentBytes, floodMs };
      expectPageHeldOut(name, 'endless snapshot', page, memory, started, flood);
      expect(outcome).toBe('aborted');
      expect(followed).toBe(true);
    });
  }, 180_000);

  it('sends an event that never ends: the page closes the stream and stays alive', async () => {
    const feed = await openHarnessChannel();
    await withPage(engine, feed, async (page) => {
      expect(await until(() => lastBanner(page) === bannerOf(record(1)), 20_000)).toBe(true);
      expect(await until(async () => (await feed.stats()).openStreams === 1, 20_000)).toBe(true);
      const memory = sampleWhile(() => page.memory());
      const started = performance.now();
      await feed.floodStreams({
        head: 'event: announcement\n',
        chunk: `data: ${'x'.repeat(64 * 1024 - 7)}\n`,
        bytesPerSecond: floodBytesPerSecond,
        totalBytes: floodBudgetBytes,
      });
      const stream = async () => (await feed.stats()).streams[0];
      await until(async () => {
        const { outcome, sentBytes = 0 } = await stream();
        return outcome === 'closed' || sentBytes >= floodBudgetBytes || page.ended() !== null;
      }, floodTimeLimitMs);
      const { outcome, sentBytes = 0 } = await stream();
      const floodMs = Math.round(performance.now() - started);
      // Long enough for a page stuck in the flood to show as a pause.
      await sleep(2000);
      const flood = { outcome, sentBytes, floodMs };
      expectPageHeldOut(name, 'endless event', page, memory, started, flood);
      expect(sentBytes).toBeLessThan(floodBudgetBytes);
    });
  }, 180_000);

  it('answers a poll with a record padded to 100 MB: not applied, no freeze, the stream still works', async () => {
    const feed = await openHarnessChannel();
    const padded = record(2, '一百兆的公告：');
    await feed.planSnapshots({
      kind: 'flood',
      head: `${JSON.stringify({ ...padded, padding: '' }).slice(0, -2)}`,
      chunk: 'x'.repeat(64 * 1024),
      bytesPerSecond: 1024 * megabyte,
      totalBytes: 100 * megabyte,
      tail: '"}',
    });
    await withPage(engine, feed, async (page) => {
      const memory = sampleWhile(() => page.memory());
      const started = performance.now();
      const snapshot = async () => (await feed.stats()).snapshots[0];
      await until(async () => {
        const outcome = (await snapshot())?.outcome;
        return outcome === 'aborted' || outcome === 'answered' || page.ended() !== null;
      }, floodTimeLimitMs);
      const { outcome, sentBytes = 0 } = (await snapshot()) ?? {};
      // Time for a page that read the whole answer to parse and show it.
      await sleep(3000);
      await feed.publish(record(3));
      const followed = await until(() => lastBanner(page) === bannerOf(record(3)), 20_000);
      expectPageHeldOut(name, '100 MB snapshot', page, memory, started, { outcome, sentBytes });
      const banners = new Set(page.reports.map((entry) => entry.probe.banner));
      expect(banners.has(bannerOf(padded))).toBe(false);
      expect(followed).toBe(true);
    });
  }, 180_000);
}

describe('in Chromium, a hostile service', () => {
  hostileCases('Chromium', chromium);
});

describe.skipIf(webkitDriver === undefined)('in WebKitGTK, a hostile service', () => {
  hostileCases('WebKitGTK', webkit);
});
