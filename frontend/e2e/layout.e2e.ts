import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';

import { launchBrowser, openPage } from './browser';
import { fillIn, threeMarketTexts, twoMarketTexts } from './page-actions';

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser.close();
});

function style(page: Page, selector: string, property: string): Promise<string> {
  return page.evaluate(
    ([target, name]) => {
      const element = document.querySelector(target);
      if (element === null) throw new Error(`nothing matches ${target}`);
      return getComputedStyle(element).getPropertyValue(name).trim();
    },
    [selector, property],
  );
}

function width(page: Page, selector: string): Promise<number> {
  return page.evaluate(
    (target) => (document.querySelector(target) as HTMLElement).getBoundingClientRect().width,
    selector,
  );
}

async function calculatedPage(viewportWidth: number) {
  const opened = await openPage(browser, inject('pageUrl'), { width: viewportWidth, height: 728 });
  await fillIn(opened.page, twoMarketTexts);
  await opened.page.locator('#upper-stake').press('Enter');
  await opened.page.locator('.selected-row').waitFor();
  return opened;
}

describe('look of the page', () => {
  it('paints the main surfaces in their colours', async () => {
    const { page, context } = await calculatedPage(1024);
    const expected: [string, string, string][] = [
      ['body', 'background-color', 'rgb(7, 17, 31)'],
      ['.app-shell', 'background-color', 'rgb(7, 17, 31)'],
      ['.desktop-titlebar', 'background-color', 'rgb(9, 21, 34)'],
      ['.desktop-titlebar', 'color', 'rgb(199, 213, 223)'],
      ['.desktop-titlebar', 'height', '42px'],
      ['.desktop-title svg', 'color', 'rgb(100, 216, 196)'],
      ['.mode-tabs', 'background-color', 'rgb(12, 26, 42)'],
      ['.mode-tabs button.active', 'background-color', 'rgb(100, 216, 196)'],
      ['.mode-tabs button.active', 'color', 'rgb(7, 17, 31)'],
      ['.calculator-form', 'background-color', 'rgb(12, 26, 42)'],
      ['.market-section', 'background-color', 'rgb(16, 31, 48)'],
      ['.input-shell input', 'background-color', 'rgb(9, 22, 36)'],
      ['#lower-share', 'border-top-color', 'rgb(52, 80, 105)'],
      ['.primary-button', 'background-color', 'rgb(100, 216, 196)'],
      ['.results-panel', 'background-color', 'rgb(12, 26, 42)'],
      ['.result-metrics div', 'background-color', 'rgb(16, 34, 53)'],
      ['.selected-row td', 'background-color', 'rgb(22, 62, 66)'],
      ['.selected-row td', 'color', 'rgb(239, 253, 250)'],
      ['.selected-row td:last-child', 'color', 'rgb(255, 172, 155)'],
      ['.trial-table-wrap', 'max-height', '395px'],
      ['.trial-table-wrap', 'scrollbar-width', 'none'],
      ['th', 'position', 'sticky'],
      ['th', 'top', '0px'],
      ['th', 'background-color', 'rgb(16, 34, 53)'],
    ];
    const actual = [];
    for (const [selector, property] of expected) {
      actual.push([selector, property, await style(page, selector, property)]);
    }
    expect(actual).toEqual(expected);
    await context.close();
  });

  it('keeps the column heads at the top while the trial table scrolls', async () => {
    const { page, context } = await calculatedPage(1024);
    const headTop = async () =>
      page.evaluate(() => {
        const wrap = document.querySelector('.trial-table-wrap') as HTMLElement;
        const head = document.querySelector('thead th') as HTMLElement;
        return head.getBoundingClientRect().top - wrap.getBoundingClientRect().top;
      });
    await page.evaluate(() => {
      (document.querySelector('.trial-table-wrap') as HTMLElement).scrollTop = 10_000;
    });
    expect(await headTop()).toBe(0);
    expect(
      await page.evaluate(() => {
        const wrap = document.querySelector('.trial-table-wrap') as HTMLElement;
        return [wrap.scrollTop > 0, wrap.offsetWidth - wrap.clientWidth];
      }),
    ).toEqual([true, 0]);
    await context.close();
  });

  it('keeps the error border under the pointer and on focus', async () => {
    const { page, context } = await openPage(browser, inject('pageUrl'));
    const border = () => style(page, '#upper-stake', 'border-top-color');
    await page.locator('#upper-odds').hover();
    expect(await style(page, '#upper-odds', 'border-top-color')).toBe('rgb(80, 112, 139)');
    await page.locator('#upper-odds').focus();
    expect(await style(page, '#upper-odds', 'border-top-color')).toBe('rgb(100, 216, 196)');

    await page.getByRole('button', { name: '计算' }).click();
    await page.locator('#upper-stake-error').waitFor();
    expect(await border()).toBe('rgb(234, 118, 95)');
    await page.locator('#upper-stake').hover();
    expect(await border()).toBe('rgb(234, 118, 95)');
    await page.locator('#upper-stake').focus();
    expect(await border()).toBe('rgb(234, 118, 95)');
    expect(await style(page, '#upper-stake', 'outline-style')).toBe('solid');
    expect(await style(page, '#upper-stake', 'outline-color')).toBe('rgb(100, 216, 196)');
    expect(await style(page, '#upper-stake-error', 'color')).toBe('rgb(255, 172, 155)');
    await context.close();
  });

  it('keeps the active tab unchanged under the pointer and lights the other one', async () => {
    const { page, context } = await openPage(browser, inject('pageUrl'));
    await page.getByRole('tab', { name: '两门' }).hover();
    expect(await style(page, '.mode-tabs button.active', 'color')).toBe('rgb(7, 17, 31)');
    await page.getByRole('tab', { name: '三门' }).hover();
    await expect
      .poll(() => style(page, '.mode-tabs button:not(.active)', 'color'))
      .toBe('rgb(231, 241, 247)');
    expect(await style(page, '.mode-tabs button:not(.active)', 'background-color')).toBe(
      'rgba(0, 0, 0, 0)',
    );
    await context.close();
  });

  it('changes colours over their transitions, at once under reduced motion', async () => {
    const { page, context } = await openPage(browser, inject('pageUrl'));
    const durations = () => style(page, '.mode-tabs button', 'transition-duration');
    expect(await durations()).toBe('0.18s, 0.18s');
    expect(await style(page, '.mode-tabs button', 'transition-timing-function')).toBe('ease, ease');
    await page.emulateMedia({ reducedMotion: 'reduce' });
    expect(await durations()).toBe('1e-05s');
    await context.close();
  });

  it('sizes the fields 190, 132 and 112 pixels wide', async () => {
    const { page, context } = await openPage(browser, inject('pageUrl'));
    expect(await width(page, '#upper-stake')).toBe(190);
    expect(await width(page, '#upper-odds')).toBe(132);
    expect(await width(page, '#lower-share')).toBe(132);
    await page.getByRole('tab', { name: '三门' }).click();
    expect(await width(page, '#three-site-a-stake')).toBe(190);
    expect(await width(page, '#three-a-odds')).toBe(112);
    expect(await width(page, '#three-c-share')).toBe(112);
    await context.close();
  });
});

describe('window width', () => {
  async function columns(page: Page) {
    return page.evaluate(() => {
      const tracks = (selector: string) =>
        getComputedStyle(document.querySelector(selector) as Element)
          .gridTemplateColumns.split(' ')
          .length;
      return {
        layout: tracks('.calculator-layout'),
        grid: tracks('.market-grid'),
        metrics: tracks('.result-metrics'),
        cellPadding: getComputedStyle(document.querySelector('td') as Element).paddingLeft,
        mainPadding: getComputedStyle(document.querySelector('.main-content') as Element)
          .paddingLeft,
      };
    });
  }

  it.each([
    [761, { layout: 2, grid: 2, metrics: 3, cellPadding: '22px', mainPadding: '20px' }],
    [760, { layout: 1, grid: 1, metrics: 1, cellPadding: '16px', mainPadding: '16px' }],
  ])('at %i pixels', async (viewportWidth, expected) => {
    const { page, context } = await calculatedPage(viewportWidth);
    expect(await columns(page)).toEqual(expected);
    const formBottom = await page.evaluate(
      () => (document.querySelector('form') as HTMLElement).getBoundingClientRect().bottom,
    );
    const panelTop = await page.evaluate(
      () => (document.querySelector('.results-panel') as HTMLElement).getBoundingClientRect().top,
    );
    expect(panelTop > formBottom).toBe(viewportWidth <= 760);

    await page.getByRole('tab', { name: '三门' }).click();
    await fillIn(page, threeMarketTexts);
    await page.locator('#three-c-share').press('Enter');
    await page.locator('.three-settlement-table').waitFor();
    const three = await columns(page);
    expect(three.layout).toBe(expected.layout);
    expect(three.grid).toBe(viewportWidth <= 760 ? 1 : 3);
    expect(await style(page, '.three-settlement-table td', 'padding-left')).toBe('18px');
    expect(await style(page, '.three-settlement-table tbody th', 'position')).toBe('static');
    await context.close();
  });

  it('keeps a width of 320 pixels in a narrower window', async () => {
    const narrow = { width: 300, height: 600 };
    const { page, context } = await openPage(browser, inject('pageUrl'), narrow);
    expect(await page.evaluate(() => document.body.getBoundingClientRect().width)).toBe(320);
    await context.close();
  });
});

describe('title bar', () => {
  it('holds the caption alone in a browser and marks the drag region', async () => {
    const { page, context } = await openPage(browser, inject('pageUrl'));
    expect(await page.locator('.desktop-titlebar > *').count()).toBe(1);
    expect(await page.locator('.desktop-title').textContent()).toBe('Quoravel');
    expect(await page.getByRole('button', { name: '隐藏到托盘' }).count()).toBe(0);
    expect(await style(page, '.desktop-title span', '--desktop-drag-region')).toBe('drag');
    expect(await style(page, '.desktop-titlebar', 'user-select')).toBe('none');
    expect(await style(page, '.main-content', '--desktop-drag-region')).toBe('');
    await context.close();
  });

  it('offers the hide button inside the shell and calls hide on a click', async () => {
    const { page, context, errors } = await openPage(browser, inject('pageUrl'), undefined, {
      initScript: () => {
        const calls: number[] = [];
        Object.assign(window, { hideCalls: calls, desktopShell: { hide: () => calls.push(1) } });
      },
    });
    const button = page.getByRole('button', { name: '隐藏到托盘' });
    expect(await button.count()).toBe(1);
    expect(await style(page, '.window-controls svg', '--desktop-drag-region')).toBe('no-drag');
    await button.hover();
    await expect
      .poll(() => style(page, '.window-close', 'background-color'))
      .toBe('rgb(202, 75, 65)');
    expect(await style(page, '.window-close', 'color')).toBe('rgb(243, 248, 251)');
    await button.click();
    const calls = await page.evaluate(() => (window as unknown as { hideCalls: number[] }).hideCalls);
    expect(calls).toEqual([1]);
    expect(errors).toEqual([]);
    await context.close();
  });
});
