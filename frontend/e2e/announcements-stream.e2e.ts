import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';

import {
  bannerState,
  eventually,
  feedLog,
  online,
  record,
  settleBriefly,
  setUpFeedPages,
  shownAs,
  snapshotCount,
  storedAnnouncement,
  type FeedChannel,
} from './announcement-fixtures';

const start = setUpFeedPages();

const streamOutcomes = async (feed: FeedChannel) =>
  (await feed.stats()).streams.map(({ outcome }) => outcome);

describe('the event stream', () => {
  it('applies "announcement" events and ignores everything else without closing', async () => {
    const { feed, page } = await start({ sendOnConnect: false });
    await eventually(() => streamOutcomes(feed)).toEqual(['open']);
    const valid = JSON.stringify(record(5));
    await feed.sendEvents([
      { event: null, data: valid },
      { event: 'message', data: valid },
      { event: 'notice', data: valid },
      { data: '{"text":' },
      { data: `[${valid}]` },
      { data: JSON.stringify(record(5, 'a'.repeat(241))) },
      { data: JSON.stringify(record(5, '公告：', { href: '//example.com/' })) },
      { data: JSON.stringify({ ...record(5), enabled: 'true' }) },
      { data: JSON.stringify({ ...record(5), revision: 2 ** 53 }) },
      { data: JSON.stringify(record(2, '多行\n数据')) },
    ]);
    await eventually(() => bannerState(page)).toEqual({ text: '多行\n数据', href: record(2).href });
    expect((await feedLog(page)).writes).toEqual([JSON.stringify(record(2, '多行\n数据'))]);

    await feed.sendEvents([{ data: JSON.stringify(record(1, '更旧的：')) }]);
    await feed.sendEvents([{ data: JSON.stringify({ ...record(2, '同一版本新文字：'), extra: 1 }) }]);
    await eventually(() => bannerState(page)).toEqual(shownAs(record(2, '同一版本新文字：')));
    expect(await storedAnnouncement(page)).toEqual(record(2, '同一版本新文字：'));
    expect(await streamOutcomes(feed)).toEqual(['open']);
  });

  it.each([
    ['status 500', { status: 500 }],
    ['status 204', { status: 204 }],
    ['content type text/plain', { contentType: 'text/plain' }],
  ])('stays closed once refused with %s, while polling goes on', async (_name, refusal) => {
    const { feed, page } = await start({ record: record(1), retryMs: 100 }, { clock: true });
    await eventually(() => bannerState(page)).toEqual(shownAs(record(1)));
    await eventually(() => streamOutcomes(feed)).toEqual(['open']);
    await feed.refuseStreams(refusal);
    await feed.dropStreams();
    // The page's clock stands still, and with it the reconnection delay, until moved.
    await eventually(async () => {
      await page.clock.runFor(100);
      return streamOutcomes(feed);
    }).toEqual(['closed', 'refused']);
    // Ten reconnection delays without another attempt.
    await page.clock.runFor(1000);
    await settleBriefly(page);
    expect(await streamOutcomes(feed)).toEqual(['closed', 'refused']);

    await feed.refuseStreams(null);
    await feed.publish(record(2));
    await settleBriefly(page);
    expect(await bannerState(page)).toEqual(shownAs(record(1)));
    await page.clock.runFor(60_000);
    await eventually(() => bannerState(page)).toEqual(shownAs(record(2)));
    expect(await snapshotCount(feed)).toBe(2);
    expect(await streamOutcomes(feed)).toEqual(['closed', 'refused']);
  });

  it('stays closed when refused on the very first attempt', async () => {
    const { feed, page } = await start({ record: record(1) }, { clock: true }, (feed) =>
      feed.refuseStreams({ status: 503 }),
    );
    await eventually(() => bannerState(page)).toEqual(shownAs(record(1)));
    await eventually(() => streamOutcomes(feed)).toEqual(['refused']);
    await feed.refuseStreams(null);
    await feed.setSnapshot(record(2));
    await page.clock.runFor(60_000);
    await eventually(() => bannerState(page)).toEqual(shownAs(record(2)));
    expect(await streamOutcomes(feed)).toEqual(['refused']);
  });

  it.each([
    ['broken off', 'destroy'],
    ['ended by the service', 'end'],
  ] as const)('reconnects by itself after the stream is %s', async (_name, mode) => {
    const { feed, page } = await start({ retryMs: 100, sendOnConnect: false });
    await eventually(() => streamOutcomes(feed)).toEqual(['open']);
    await feed.dropStreams(mode);
    await eventually(() => streamOutcomes(feed)).toEqual(['closed', 'open']);
    await feed.publish(record(3, '重连后的公告：'));
    await eventually(() => bannerState(page)).toEqual(shownAs(record(3, '重连后的公告：')));
    expect(await snapshotCount(feed)).toBe(1);
  });
});

describe('the clean-up', () => {
  async function mountHarness(page: Page): Promise<void> {
    await page.evaluate((base) => window.feedHarness.mount(base), inject('announcementServiceUrl'));
  }

  it('stops the requests, the stream, the timer and the listeners; nothing applies after it', async () => {
    const { feed, page } = await start(
      { sendOnConnect: false },
      { folder: inject('announcementHarnessFolder'), clock: true },
      (feed) => feed.planSnapshots({ kind: 'hold' }),
    );
    await mountHarness(page);
    await eventually(async () => (await feed.stats()).held).toEqual([1]);
    await eventually(() => streamOutcomes(feed)).toEqual(['open']);
    await feed.sendEvents([{ data: JSON.stringify(record(1)) }]);
    await eventually(() => page.evaluate(() => window.feedHarness.changes.length)).toBe(1);

    await page.evaluate(() => window.feedHarness.unmount());
    await eventually(() => streamOutcomes(feed)).toEqual(['closed']);
    await eventually(async () => (await feed.stats()).snapshots[0].outcome).toBe('aborted');

    await feed.release(null, { kind: 'record', record: record(8) });
    await page.clock.runFor(180_000);
    await online(page);
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    await settleBriefly(page);
    expect(await snapshotCount(feed)).toBe(1);
    expect(await page.evaluate(() => window.feedHarness.changes)).toEqual([
      { text: record(1).text, href: record(1).href, revision: 1, updatedAt: '' },
    ]);
    expect(await storedAnnouncement(page)).toEqual(record(1));
  });

  it('drops an answer whose body is still arriving when the clean-up runs', async () => {
    const late = record(6, '清理后才读完的公告：');
    const { feed, page } = await start(
      { sendOnConnect: false },
      { folder: inject('announcementHarnessFolder') },
      (feed) =>
        feed.planSnapshots({ kind: 'slow', body: JSON.stringify(late), chunkBytes: 4, intervalMs: 50 }),
    );
    await mountHarness(page);
    await eventually(async () => (await feed.stats()).snapshots[0]?.outcome).toBe('answering');
    await page.evaluate(() => window.feedHarness.unmount());
    await eventually(async () => (await feed.stats()).snapshots[0].outcome).toBe('aborted');
    await settleBriefly(page);
    expect(await page.evaluate(() => window.feedHarness.changes)).toEqual([]);
    expect(await storedAnnouncement(page)).toBeNull();
  });
});
