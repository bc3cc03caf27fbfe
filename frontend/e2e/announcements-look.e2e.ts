import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { bannerState, eventually, record, setUpFeedPages, shownAs } from './announcement-fixtures';

const start = setUpFeedPages();

function geometry(page: Page, progress: number) {
  return page.evaluate((at) => {
    const track = document.querySelector('.announcement-track') as HTMLElement;
    const [animation] = track.getAnimations();
    animation.pause();
    animation.currentTime = 18_000 * at;
    const box = track.getBoundingClientRect();
    const banner = (document.querySelector('.announcement') as HTMLElement).getBoundingClientRect();
    return { left: Math.round(box.left - banner.left), right: Math.round(window.innerWidth - box.right) };
  }, progress);
}

function styles(page: Page, selector: string, names: string[]) {
  return page.evaluate(
    ([target, properties]) => {
      const style = getComputedStyle(document.querySelector(target) as Element);
      return Object.fromEntries(properties.map((name) => [name, style.getPropertyValue(name)]));
    },
    [selector, names] as const,
  );
}

// A moving link never counts as stable for the pointer, so its scrolling is paused first.
const holdStill = (page: Page) =>
  page.evaluate(() => {
    for (const animation of document.querySelector('.announcement-track')?.getAnimations() ?? []) {
      animation.pause();
    }
  });

const cycleTime = (page: Page) =>
  page.evaluate(() => {
    const [animation] = (document.querySelector('.announcement-track') as HTMLElement).getAnimations();
    return Number(animation.currentTime);
  });

describe('the banner look and motion', () => {
  it('has its fixed strip, its colours and its link style', async () => {
    const { page } = await start({ record: record(1) });
    await eventually(() => bannerState(page)).toEqual(shownAs(record(1)));
    expect(
      await styles(page, '.announcement', ['height', 'overflow', 'background-color', 'border-bottom']),
    ).toEqual({
      height: '38px',
      overflow: 'hidden',
      'background-color': 'rgb(13, 33, 48)',
      'border-bottom': '1px solid rgb(28, 58, 76)',
    });
    expect(
      await styles(page, '.announcement-content', ['display', 'align-items', 'color', 'font-size', 'padding-left']),
    ).toEqual({
      display: 'flex',
      'align-items': 'center',
      color: 'rgb(189, 229, 222)',
      'font-size': '13px',
      'padding-left': '24px',
    });
    expect(
      await styles(page, '.announcement-track', [
        'white-space',
        'animation-name',
        'animation-duration',
        'animation-timing-function',
        'animation-iteration-count',
      ]),
    ).toEqual({
      'white-space': 'nowrap',
      'animation-name': 'announcement-scroll',
      'animation-duration': '18s',
      'animation-timing-function': 'linear',
      'animation-iteration-count': 'infinite',
    });
    expect(
      await styles(page, '.announcement-url', [
        'margin-left',
        'color',
        'text-decoration-line',
        'text-decoration-color',
        'text-underline-offset',
      ]),
    ).toEqual({
      'margin-left': '4px',
      color: 'rgb(189, 229, 222)',
      'text-decoration-line': 'underline',
      'text-decoration-color': 'rgb(111, 169, 159)',
      'text-underline-offset': '3px',
    });
    await holdStill(page);
    await page.hover('.announcement-url');
    await eventually(() => styles(page, '.announcement-url', ['color', 'text-shadow']))
      .toEqual({ color: 'rgb(239, 255, 252)', 'text-shadow': 'rgba(100, 216, 196, 0.9) 0px 0px 9px' });
  });

  it.each([
    ['a wide window', 1024, 24, 36],
    ['a narrow window', 700, 16, 44],
  ])('moves the track in %s from its rest position to the far end', async (_name, width, left, right) => {
    const { page } = await start({ record: record(1) }, { viewport: { width, height: 700 } });
    await eventually(() => bannerState(page)).toEqual(shownAs(record(1)));
    expect(await geometry(page, 0)).toMatchObject({ left });
    expect((await geometry(page, 0.99999)).right).toBe(right);
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBe(width);
  });

  it('moves a track wider than the window to the left, so its end comes into view', async () => {
    const long = record(1, '很长的公告'.repeat(40));
    const { page } = await start({ record: long });
    await eventually(() => bannerState(page)).toEqual(shownAs(long));
    expect((await geometry(page, 0)).left).toBe(24);
    const end = await geometry(page, 0.99999);
    expect(end.left).toBeLessThan(0);
    expect(end.right).toBe(36);
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBe(1024);
  });

  it('keeps scrolling through an update in place and starts over after being hidden', async () => {
    const { feed, page } = await start({ record: record(1) });
    await eventually(() => bannerState(page)).toEqual(shownAs(record(1)));
    await page.waitForTimeout(1500);
    const before = await cycleTime(page);
    await feed.publish(record(2));
    await eventually(() => bannerState(page)).toEqual(shownAs(record(2)));
    expect(await cycleTime(page)).toBeGreaterThan(before);

    await feed.publish(record(3, '', { enabled: false }));
    await eventually(() => page.locator('.announcement').count()).toBe(0);
    await feed.publish(record(4));
    await eventually(() => bannerState(page)).toEqual(shownAs(record(4)));
    expect(await cycleTime(page)).toBeLessThan(before);
  });

  it('rests at the start with reduced motion', async () => {
    const { page } = await start({ record: record(1) }, { reducedMotion: true });
    await eventually(() => bannerState(page)).toEqual(shownAs(record(1)));
    await page.waitForTimeout(200);
    expect(await page.locator('.announcement-track').evaluate((track) => getComputedStyle(track).transform)).toBe(
      'none',
    );
    expect((await page.locator('.announcement-track').boundingBox())?.x).toBe(24);
  });

  it('opens the link in a new window without an opener, and the page stays where it is', async () => {
    const { feed, page } = await start({});
    const target = record(1, '打开本地页面：', { href: `${feed.origin}/index.html` });
    await feed.publish(target);
    await eventually(() => bannerState(page)).toEqual(shownAs(target));
    await holdStill(page);
    const [popup] = await Promise.all([page.waitForEvent('popup'), page.click('.announcement-url')]);
    await popup.waitForLoadState('domcontentloaded');
    expect(popup.url()).toBe(target.href);
    expect(await popup.evaluate(() => window.opener)).toBeNull();
    expect(page.url()).toBe(feed.pageUrl);
  });
});
