import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';

import { defaultAnnouncement } from '../src/announcements/defaults';
import {
  bannerState,
  eventually,
  feedLog,
  online,
  record,
  settleBriefly,
  shownAs,
  snapshotCount,
  serviceCommand,
  storedAnnouncement,
  setUpFeedPages,
  type ChannelStats,
} from './announcement-fixtures';

const start = setUpFeedPages();

const defaultShown = { text: defaultAnnouncement.text, href: defaultAnnouncement.href };
const defaultTrack = defaultAnnouncement.text + defaultAnnouncement.href;

function setVisibility(page: Page, state: 'hidden' | 'visible'): Promise<void> {
  return page.evaluate((visibility) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => visibility });
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
}

describe('the banner at start', () => {
  it('shows the built-in announcement on a first start, between the title bar and the page', async () => {
    const { feed, page } = await start({});
    await eventually(async () => (await feed.stats()).snapshots[0]?.outcome).toBe('answered');
    await eventually(async () => (await feed.stats()).openStreams).toBe(1);
    expect(await bannerState(page)).toEqual(defaultShown);
    expect(await storedAnnouncement(page)).toBeNull();
    expect((await feedLog(page)).banners).toEqual([defaultTrack]);

    const markup = await page.evaluate(() => {
      const banner = document.querySelector('.app-shell > .announcement');
      const link = banner?.querySelector('a');
      return {
        before: banner?.previousElementSibling?.className,
        after: banner?.nextElementSibling?.matches('main.main-content'),
        role: banner?.getAttribute('role'),
        label: banner?.getAttribute('aria-label'),
        target: link?.getAttribute('target'),
        rel: link?.getAttribute('rel'),
        caption: link?.textContent,
      };
    });
    expect(markup).toEqual({
      before: 'desktop-titlebar',
      after: true,
      role: 'region',
      label: '公告',
      target: '_blank',
      rel: 'noreferrer noopener',
      caption: defaultAnnouncement.href,
    });
  });

  it('sends bare requests from its own origin, without cookies and past the HTTP cache', async () => {
    const { feed, page } = await start({ record: record(1) });
    await eventually(async () => (await feed.stats()).openStreams).toBe(1);
    await page.context().addCookies([
      { name: 'session', value: 'secret', domain: '127.0.0.1', path: '/' },
    ]);
    await page.reload();
    await eventually(async () => (await feed.stats()).snapshots.length).toBeGreaterThanOrEqual(2);
    await eventually(async () => (await feed.stats()).streams.length).toBeGreaterThanOrEqual(2);
    const { snapshots, streams } = await feed.stats();
    const sent = [...snapshots.slice(1), ...streams.slice(1)].map(({ headers }) => headers);
    for (const headers of sent) {
      expect(headers.origin).toBe(feed.origin);
      expect(headers.cookie).toBeNull();
      expect(headers.authorization).toBeNull();
    }
    for (const { headers } of snapshots) {
      expect(headers.cacheControl).toBe('no-cache');
      expect(headers.pragma).toBe('no-cache');
      expect(headers.names.filter((name) => !name.startsWith('sec-'))).toEqual([
        'accept',
        'accept-encoding',
        'accept-language',
        'cache-control',
        'connection',
        'host',
        'origin',
        'pragma',
        'referer',
        'user-agent',
      ]);
    }
  });

  it('applies a stored record right after the first render, before any answer', async () => {
    const stored = record(4, '上次的公告：');
    const { feed, page } = await start(
      { sendOnConnect: false },
      { stored: JSON.stringify(stored) },
      (feed) => feed.planSnapshots({ kind: 'hold' }),
    );
    await eventually(() => bannerState(page)).toEqual(shownAs(stored));
    // The page's first request reaches the service some time after the banner changed.
    await eventually(async () => (await feed.stats()).held).toEqual([1]);
    const log = await feedLog(page);
    expect(log.banners.at(-1)).toBe(stored.text + stored.href);
    expect(log.writes).toEqual([]);
  });

  it('removes the banner right after the first render for a stored disabled record', async () => {
    const stored = record(4, '', { enabled: false, href: '' });
    const { feed, page } = await start(
      { sendOnConnect: false },
      { stored: JSON.stringify(stored) },
      (feed) => feed.planSnapshots({ kind: 'hold' }),
    );
    await eventually(async () => (await feedLog(page)).banners).toEqual([defaultTrack, null]);
    expect(await page.locator('.announcement').count()).toBe(0);
    // The page's first request reaches the service some time after the banner changed.
    await eventually(async () => (await feed.stats()).held).toEqual([1]);
    expect((await feedLog(page)).writes).toEqual([]);
  });

  it('passes over junk in storage, keeps it until a record applies, then replaces it', async () => {
    const { feed, page } = await start(
      { sendOnConnect: false },
      { stored: '{"text":"坏的' },
      (feed) => feed.planSnapshots({ kind: 'hold' }),
    );
    await eventually(async () => (await feed.stats()).held).toEqual([1]);
    expect(await bannerState(page)).toEqual(defaultShown);
    expect(await page.evaluate(() => localStorage.getItem('vantorel.announcement.v1'))).toBe(
      '{"text":"坏的',
    );
    await feed.release(1, { kind: 'record', record: record(2) });
    await eventually(() => bannerState(page)).toEqual(shownAs(record(2)));
    expect(await storedAnnouncement(page)).toEqual(record(2));
  });
});

describe('following the service', () => {
  it('polls every 60000 ms, on "online" and whenever the page becomes visible', async () => {
    const { feed, page } = await start({ record: record(1), sendOnConnect: false }, { clock: true });
    await eventually(() => bannerState(page)).toEqual(shownAs(record(1)));
    expect(await snapshotCount(feed)).toBe(1);

    await feed.setSnapshot(record(2));
    await page.clock.runFor(59_000);
    await settleBriefly(page);
    expect(await snapshotCount(feed)).toBe(1);
    await page.clock.runFor(1_000);
    await eventually(() => bannerState(page)).toEqual(shownAs(record(2)));
    expect(await snapshotCount(feed)).toBe(2);
    await page.clock.runFor(60_000);
    await eventually(() => snapshotCount(feed)).toBe(3);

    await feed.setSnapshot(record(3));
    await online(page);
    await eventually(() => bannerState(page)).toEqual(shownAs(record(3)));

    await feed.setSnapshot(record(4));
    await setVisibility(page, 'hidden');
    await settleBriefly(page);
    expect(await snapshotCount(feed)).toBe(4);
    await setVisibility(page, 'visible');
    await eventually(() => bannerState(page)).toEqual(shownAs(record(4)));
    expect(await snapshotCount(feed)).toBe(5);
    expect(await storedAnnouncement(page)).toEqual(record(4));
  });

  it('keeps the revision across a reload: stored 7 wins over served 5 until 7 comes back', async () => {
    const seven = record(7, '第七版：');
    const { feed, page } = await start({ record: seven });
    await eventually(() => storedAnnouncement(page)).toEqual(seven);

    await feed.setSnapshot(record(5, '第五版：'), true);
    await page.reload();
    await eventually(() => snapshotCount(feed)).toBe(2);
    await eventually(async () => (await feed.stats()).snapshots[1].outcome).toBe('answered');
    await eventually(async () => (await feed.stats()).openStreams).toBe(1);
    await settleBriefly(page);
    expect(await bannerState(page)).toEqual(shownAs(seven));
    expect(await storedAnnouncement(page)).toEqual(seven);
    expect((await feedLog(page)).writes).toEqual([]);

    await feed.publish(record(6, '第六版：'));
    const newSeven = record(7, '第七版改过的文字：');
    await feed.setSnapshot(newSeven);
    await online(page);
    await eventually(() => bannerState(page)).toEqual(shownAs(newSeven));
    expect(await storedAnnouncement(page)).toEqual(newSeven);
    expect((await feedLog(page)).writes).toEqual([JSON.stringify(newSeven)]);
  });

  it('never applies a request cut off by a newer one, even with a higher revision', async () => {
    const { feed, page } = await start({ sendOnConnect: false }, { clock: true }, (feed) =>
      feed.planSnapshots({ kind: 'hold' }, { kind: 'hold' }),
    );
    await eventually(async () => (await feed.stats()).held).toEqual([1]);
    await feed.setSnapshot(record(3, '最新的请求：'));
    // A timer tick and an "online" event while the tick's request is under way: only the last
    // request may apply. The service answers in the order requests reach it, so the tick's request
    // has to be there before the next one leaves; a request aborted before it went out would
    // leave its planned hold to the newest one.
    await page.clock.runFor(60_000);
    await eventually(async () => (await feed.stats()).held).toEqual([2]);
    await online(page);
    await eventually(() => bannerState(page)).toEqual(shownAs(record(3, '最新的请求：')));
    await eventually(async () => (await feed.stats()).snapshots.map(({ outcome }) => outcome))
      .toEqual(['aborted', 'aborted', 'answered']);
    await feed.release(null, { kind: 'record', record: record(9) });
    await settleBriefly(page);
    expect(await bannerState(page)).toEqual(shownAs(record(3, '最新的请求：')));
    expect(await storedAnnouncement(page)).toEqual(record(3, '最新的请求：'));
  });

  it('changes nothing for answers that fail, and follows the next good one', async () => {
    const first = record(1);
    const { feed, page } = await start({ record: first, sendOnConnect: false });
    await eventually(() => storedAnnouncement(page)).toEqual(first);
    const valid = JSON.stringify(record(9));
    const failing = [
      { kind: 'record', record: record(9), status: 503 },
      { kind: 'record', record: record(9), status: 404 },
      { kind: 'raw', status: 302, body: valid },
      { kind: 'raw', body: '<html>公告</html>', contentType: 'text/html' },
      { kind: 'raw', body: '' },
      { kind: 'raw', body: `[${valid}]` },
      { kind: 'raw', body: '9' },
      { kind: 'raw', body: 'null' },
      { kind: 'record', record: record(9, '') },
      { kind: 'record', record: record(9, '公告：', { href: 'javascript:alert(1)' }) },
      { kind: 'record', record: record(0, '更旧的：') },
    ] as const;
    for (const [index, answer] of failing.entries()) {
      await feed.planSnapshots(answer);
      await online(page);
      await eventually(async () => (await feed.stats()).snapshots[index + 1]?.outcome)
        .toBe('answered');
    }
    await settleBriefly(page);
    expect(await bannerState(page)).toEqual(shownAs(first));
    expect((await feedLog(page)).writes).toEqual([JSON.stringify(first)]);

    // A slow body still counts, and so does any status from 200 to 299.
    const slow = record(2, '慢慢到来的公告：');
    await feed.planSnapshots({ kind: 'slow', body: JSON.stringify(slow), chunkBytes: 8, intervalMs: 20 });
    await online(page);
    await eventually(() => bannerState(page), ).toEqual(shownAs(slow));
    await feed.planSnapshots({ kind: 'record', record: record(3), status: 299 });
    await online(page);
    await eventually(() => bannerState(page)).toEqual(shownAs(record(3)));
  });

  it('shows markup as text and only absolute http(s) links', async () => {
    const hostile = record(2, '<img src=x onerror="window.hacked=1">公告：', {
      href: ' HTTPS://Example.com/<b>?q="x" ',
    });
    const { page } = await start({ record: hostile });
    await eventually(() => bannerState(page)).toEqual(shownAs(hostile));
    expect(await page.locator('.announcement img, .announcement b').count()).toBe(0);
    expect(await page.evaluate(() => 'hacked' in window)).toBe(false);
  });

  it('hides the banner for a disabled record and brings it back for an enabled one', async () => {
    const { feed, page } = await start({ record: record(1) });
    await eventually(() => bannerState(page)).toEqual(shownAs(record(1)));
    await feed.publish(record(2, '', { enabled: false, href: '' }));
    await eventually(() => page.locator('.announcement').count()).toBe(0);
    expect(await storedAnnouncement(page)).toEqual(record(2, '', { enabled: false, href: '' }));
    await feed.publish(record(3));
    await eventually(() => bannerState(page)).toEqual(shownAs(record(3)));
  });
});

describe('cross-origin answers', () => {
  it.each([
    ['the desktop shell', 'quoravel://app', 'quoravel://app'],
    ['an origin nobody allowed', 'http://127.0.0.1:9', null],
  ])('answer %s with its own origin or not at all, never with credentials', async (_name, origin, allowed) => {
    for (const path of ['/api/v1/announcement', '/api/v1/announcement/events']) {
      const controller = new AbortController();
      const response = await fetch(inject('announcementServiceUrl') + path, {
        headers: { Origin: origin },
        signal: controller.signal,
      });
      expect(response.headers.get('access-control-allow-origin')).toBe(allowed);
      expect(response.headers.get('access-control-allow-credentials')).toBeNull();
      controller.abort();
    }
  });

  it('swallows a CORS refusal: the page keeps the built-in banner and stores nothing', async () => {
    await serviceCommand('default', 'setSnapshot', { record: record(3), allowOlder: true });
    const { feed, page } = await start({}, {}, (feed) => feed.forget());
    const reachedService = async () => {
      const { snapshots } = await serviceCommand<ChannelStats>('default', 'stats');
      return snapshots.some(({ headers, outcome }) => headers.origin === feed.origin && outcome === 'answered');
    };
    await eventually(reachedService).toBe(true);
    await settleBriefly(page);
    expect(await bannerState(page)).toEqual(defaultShown);
    expect(await storedAnnouncement(page)).toBeNull();
  });
});
