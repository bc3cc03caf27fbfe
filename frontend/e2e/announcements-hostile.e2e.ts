import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { checkAnnouncement } from '../src/announcements/announcement';
import {
  bannerState,
  eventually,
  feedLog,
  online,
  record,
  settleBriefly,
  setUpFeedPages,
  shownAs,
  storedAnnouncement,
  type StreamEvent,
} from './announcement-fixtures';
import { fillIn, twoMarketTexts, typeInto } from './page-actions';

const start = setUpFeedPages();

const fiveMegabytes = 5 * 1024 * 1024;

interface Responsiveness {
  frames: number;
  longestFrameMs: number;
  inputDelaysMs: number[];
}

/** Counts animation frames and measures how long pointer presses wait for the page. */
function watchResponsiveness(page: Page): Promise<void> {
  return page.evaluate(() => {
    const watch = { frames: 0, longestFrameMs: 0, inputDelaysMs: [] as number[], running: true };
    (window as unknown as { watch: typeof watch }).watch = watch;
    let last = performance.now();
    const tick = (now: number) => {
      if (!watch.running) return;
      watch.longestFrameMs = Math.max(watch.longestFrameMs, now - last);
      watch.frames += 1;
      last = now;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    document.addEventListener('pointerdown', (event) => {
      watch.inputDelaysMs.push(performance.now() - event.timeStamp);
    });
  });
}

function stopWatching(page: Page): Promise<Responsiveness> {
  return page.evaluate(() => {
    const { watch } = window as unknown as { watch: Responsiveness & { running: boolean } };
    watch.running = false;
    return {
      frames: watch.frames,
      longestFrameMs: Math.round(watch.longestFrameMs),
      inputDelaysMs: watch.inputDelaysMs.map(Math.round),
    };
  });
}

/** Presses the pointer a few times while something else goes on, timing each round trip. */
async function pressWhile(page: Page, busy: Promise<unknown>): Promise<number[]> {
  const roundTrips: number[] = [];
  let done = false;
  void busy.finally(() => (done = true));
  while (!done || roundTrips.length < 3) {
    const started = performance.now();
    await page.mouse.click(5, 300);
    roundTrips.push(Math.round(performance.now() - started));
    await page.waitForTimeout(50);
  }
  await busy;
  return roundTrips;
}

const stakeShown = (page: Page) =>
  page.evaluate(() => document.querySelector('.result-metrics dd')?.textContent ?? null);

/** Times click-to-result on the two-way calculator, switching between two stakes so each result is new. */
async function calculateWhile(page: Page, busy: Promise<unknown>): Promise<number[]> {
  const times: number[] = [];
  let done = false;
  void busy.finally(() => (done = true));
  while (!done || times.length < 3) {
    const before = await stakeShown(page);
    await fillIn(page, { ...twoMarketTexts, 'upper-stake': before?.startsWith('2,460') ? '1230' : '2460' });
    const started = performance.now();
    await page.getByRole('button', { name: '计算' }).click();
    await page.waitForFunction(
      (previous) => document.querySelector('.result-metrics dd')?.textContent !== previous,
      before,
    );
    times.push(Math.round(performance.now() - started));
  }
  await busy;
  return times;
}

function report(name: string, figures: object): void {
  console.log(`[announcement feed] ${name}: ${JSON.stringify(figures)}`);
}

describe('a hostile service', () => {
  const padded = { ...record(2, '带着五兆填充的公告：'), padding: 'x'.repeat(fiveMegabytes) };
  it.each([
    ['a valid record padded to 5 MB', JSON.stringify(padded), record(2, '带着五兆填充的公告：')],
    ['a 5 MB text', JSON.stringify(record(2, 'x'.repeat(fiveMegabytes))), null],
    ['5 MB that never closes its JSON', `{"text":"${'x'.repeat(fiveMegabytes)}`, null],
  ])('answers with %s: the page stays responsive and stores only a clean record', async (name, body, applied) => {
    const first = record(1);
    const { feed, page } = await start({ record: first, sendOnConnect: false });
    await eventually(() => storedAnnouncement(page)).toEqual(first);
    await feed.planSnapshots({ kind: 'raw', body });
    await watchResponsiveness(page);
    const started = performance.now();
    await online(page);
    const expected = applied ?? first;
    const roundTrips = await pressWhile(
      page,
      eventually(async () => (await feed.stats()).snapshots[1]?.outcome, { timeout: 30_000 }).toBe('answered'),
    );
    await eventually(() => bannerState(page)).toEqual(shownAs(expected));
    const appliedAfterMs = Math.round(performance.now() - started);
    await settleBriefly(page);
    const watched = await stopWatching(page);
    report(`5 MB answer, ${name}`, { ...watched, roundTrips, appliedAfterMs });
    expect(await storedAnnouncement(page)).toEqual(expected);
    // Parsing 5 MB takes tens of milliseconds; a loaded machine stretches a frame to a second or so.
    expect(watched.longestFrameMs).toBeLessThan(8000);
    expect(Math.max(...roundTrips)).toBeLessThan(8000);
    const { writes } = await feedLog(page);
    expect(writes.every((text) => text.length < 1000)).toBe(true);
  });

  it('sends records with long runs of blanks or a long link: the page never freezes, now or at the next start', async () => {
    const { feed, page } = await start({ record: record(1), sendOnConnect: false });
    await eventually(() => storedAnnouncement(page)).toEqual(record(1));
    await eventually(async () => (await feed.stats()).openStreams).toBe(1);
    const spaced = `a${' '.repeat(200_000)}b`;
    const disabled = record(3, spaced, { enabled: false });
    const longLink = record(2, '长链接：', { href: `https://example.com/${'x'.repeat(1_000_000)}` });
    await watchResponsiveness(page);
    await feed.sendEvents([
      { data: JSON.stringify(longLink) },
      { data: JSON.stringify(record(2, spaced)) },
      { data: JSON.stringify(disabled) },
    ]);
    await eventually(() => bannerState(page), { timeout: 50_000 }).toBeNull();
    await settleBriefly(page);
    const whileArriving = await stopWatching(page);
    // Stored as the small copy that a restart needs.
    expect(await storedAnnouncement(page)).toEqual({ ...disabled, text: '', href: '' });

    const started = performance.now();
    await page.reload();
    await eventually(() => feedLog(page).then((log) => log.banners), { timeout: 50_000 }).toContain(null);
    const reloadToHiddenMs = Math.round(performance.now() - started);
    expect((await feedLog(page)).banners).not.toContain(longLink.text + longLink.href);
    report('200,000 blanks inside the text of two records, a link of 1,000,000 characters', {
      ...whileArriving,
      reloadToHiddenMs,
    });
    // These used to block the page for half a minute, the link alone for minutes; a loaded machine
    // stretches a frame to a second or so.
    expect(whileArriving.longestFrameMs).toBeLessThan(8000);
  }, 120_000);

  it('sends a disabled record that nearly fills the storage quota: later drafts survive a restart', async () => {
    const { feed, page } = await start({ record: record(1), sendOnConnect: false });
    await eventually(() => storedAnnouncement(page)).toEqual(record(1));
    await eventually(async () => (await feed.stats()).openStreams).toBe(1);
    // The room left in the origin's storage, in UTF-16 code units, found by probing with a spare key.
    const room = await page.evaluate(() => {
      let low = 0;
      let high = 64 * 1024 * 1024;
      while (low < high) {
        const size = Math.ceil((low + high) / 2);
        try {
          localStorage.setItem('probe', 'x'.repeat(size));
          low = size;
        } catch {
          high = size - 1;
        }
      }
      localStorage.removeItem('probe');
      return low + 'probe'.length;
    });
    const stored = JSON.stringify(record(1)).length;
    const huge = record(2, '', { enabled: false });
    // Sized so that once stored, fewer than 10 units of room are left for the drafts to grow.
    huge.text = 'x'.repeat(room + stored - JSON.stringify(huge).length - 5);
    // By the stream and, should a loaded machine have dropped the stream meanwhile, by a poll.
    await feed.publish(huge);
    await online(page);
    await eventually(() => bannerState(page), { timeout: 50_000 }).toBeNull();
    await feed.setSnapshot(record(1), true);
    const writes = (await feedLog(page)).writes;
    await typeInto(page, twoMarketTexts);
    await page.reload();
    await eventually(() => feedLog(page).then((log) => log.banners)).toContain(null);
    const kept = await page.evaluate(
      (ids) => Object.fromEntries(ids.map((id) => [id, (document.getElementById(id) as HTMLInputElement).value])),
      Object.keys(twoMarketTexts),
    );
    report('a disabled record sized to the storage quota', {
      roomUnits: room,
      recordUnits: JSON.stringify(huge).length,
      storedUnits: writes[writes.length - 1]?.length,
      fieldsAfterRestart: kept,
    });
    expect(kept).toEqual(twoMarketTexts);
    expect(await storedAnnouncement(page)).toMatchObject({ enabled: false, revision: 2 });
    // The service serves revision 1 again, which the restarted page must not apply.
    const answered = async () =>
      (await feed.stats()).snapshots.filter((snapshot) => snapshot.outcome === 'answered').length;
    await eventually(answered).toBeGreaterThanOrEqual(3);
    await settleBriefly(page);
    expect(await bannerState(page)).toBeNull();
  }, 120_000);

  it('answers with a body that never ends: nothing applies and the next request still does', async () => {
    const first = record(1);
    const { feed, page } = await start({ record: first, sendOnConnect: false });
    await eventually(() => storedAnnouncement(page)).toEqual(first);
    await feed.planSnapshots({ kind: 'endless', head: '{"text":"', chunk: 'x'.repeat(32 * 1024), intervalMs: 5 });
    await watchResponsiveness(page);
    await online(page);
    await eventually(async () => (await feed.stats()).snapshots[1]?.outcome).toBe('answering');
    const roundTrips = await pressWhile(page, page.waitForTimeout(1500));
    report('endless body, 1.5 s at about 6 MB/s', { ...(await stopWatching(page)), roundTrips });
    expect(await bannerState(page)).toEqual(shownAs(first));

    await feed.setSnapshot(record(2));
    await online(page);
    await eventually(() => bannerState(page)).toEqual(shownAs(record(2)));
    // The service learns of the abort some time after the newer answer was shown.
    await eventually(async () => (await feed.stats()).snapshots[1].outcome).toBe('aborted');
    expect(await storedAnnouncement(page)).toEqual(record(2));
  });

  it('floods the stream with 1000 events in a second: only valid records apply, in revision order', async () => {
    const { feed, page } = await start({ record: record(10), sendOnConnect: false });
    await eventually(() => storedAnnouncement(page)).toEqual(record(10));
    await eventually(async () => (await feed.stats()).openStreams).toBe(1);

    const events: StreamEvent[] = [];
    for (let index = 0; index < 1000; index += 1) {
      const revision = 100 + index;
      switch (index % 6) {
        case 0:
        case 1:
          events.push({ data: JSON.stringify(record(revision)) });
          break;
        case 2:
          events.push({ data: JSON.stringify(record(5, '过期的：')) });
          break;
        case 3:
          events.push({ data: `{"text":"半截${index}` });
          break;
        case 4:
          events.push({ event: null, data: JSON.stringify(record(900_000, '无名事件：')) });
          break;
        default:
          events.push({ data: JSON.stringify(record(800_000, '', { href: 'ftp://example.com/' })) });
      }
    }
    const quietClickToResultMs = await calculateWhile(page, Promise.resolve());
    await watchResponsiveness(page);
    const started = performance.now();
    const clickToResultMs = await calculateWhile(page, feed.sendEvents(events, 900));
    const floodMs = Math.round(performance.now() - started);
    const last = record(5000, '洪水之后的公告：');
    await feed.sendEvents([{ data: JSON.stringify(last) }]);
    await eventually(() => bannerState(page)).toEqual(shownAs(last));
    report('1000 events', {
      floodMs,
      ...(await stopWatching(page)),
      clickToResultMs,
      quietClickToResultMs,
    });

    expect(await storedAnnouncement(page)).toEqual(last);
    const { writes, banners } = await feedLog(page);
    const written = writes.map((text) => JSON.parse(text) as unknown);
    for (const value of written) expect(checkAnnouncement(value).valid).toBe(true);
    const writtenRevisions = written.map((value) => (value as { revision: number }).revision);
    expect(writtenRevisions).toEqual([...writtenRevisions].sort((a, b) => a - b));
    expect(writtenRevisions[0]).toBe(10);
    expect(writtenRevisions.slice(1).every((revision) => revision >= 100 && revision <= 5000)).toBe(true);
    // The built-in announcement has revision 0; the others carry theirs in their text.
    const shownRevisions = banners.map((text) =>
      text === last.text + last.href ? last.revision : Number(/公告第(\d+)号/.exec(text ?? '')?.[1] ?? 0),
    );
    expect(shownRevisions).toEqual([...shownRevisions].sort((a, b) => a - b));
  });
});
