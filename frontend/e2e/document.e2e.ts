import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, expect, inject, it } from 'vitest';

import { launchBrowser, openPage } from './browser';

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser.close();
});

it('serves the document with its head in order and mounts the page', async () => {
  const { page, errors, context } = await openPage(browser, inject('pageUrl'));
  expect(await page.title()).toBe('Quoravel');
  const head = await page.evaluate(() =>
    Array.from(document.head.children).map((element) => {
      const name = element.tagName.toLowerCase();
      const attributes = Array.from(element.attributes)
        .map((attribute) => `${attribute.name}=${attribute.value}`)
        .join(' ');
      return `${name} ${attributes}`.trim();
    }),
  );
  expect(head).toEqual([
    'meta charset=UTF-8',
    'meta name=viewport content=width=device-width, initial-scale=1.0',
    'meta name=theme-color content=#07111f',
    'meta name=description content=Quoravel',
    'title',
    expect.stringMatching(/^script type=module crossorigin= src=\.\/assets\/index-[\w-]+\.js$/),
    expect.stringMatching(/^link rel=stylesheet crossorigin= href=\.\/assets\/index-[\w-]+\.css$/),
  ]);
  expect(await page.evaluate(() => document.documentElement.lang)).toBe('zh-CN');
  await expect.poll(() => page.locator('#root > *').count()).toBeGreaterThan(0);
  expect(errors).toEqual([]);
  await context.close();
});
