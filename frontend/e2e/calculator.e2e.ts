import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';

import { launchBrowser, openPage } from './browser';
import {
  baseRowOffCentre,
  scrollTrialTable,
  fillIn,
  threeMarketTexts,
  trialScrollTop,
  twoMarketTexts,
  typeInto,
} from './page-actions';

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser.close();
});

const stakeMetric = '.result-metrics > div:first-child dd';

describe('two-way calculator', () => {
  it('calculates on Enter and on the button', async () => {
    const { page, context, errors } = await openPage(browser, inject('pageUrl'));
    await typeInto(page, twoMarketTexts);
    await page.locator('#lower-rebate').press('Enter');
    await expect.poll(() => page.locator(stakeMetric).textContent()).toBe('1,230.00元');
    expect(await page.locator('tbody tr').count()).toBe(21);
    expect(await page.locator('.selected-row td').first().textContent()).toBe('0.90');

    await typeInto(page, { 'upper-stake': '2460' });
    await page.getByRole('button', { name: '计算' }).click();
    await expect.poll(() => page.locator(stakeMetric).textContent()).toBe('2,460.00元');
    expect(page.url()).toBe(inject('pageUrl'));
    expect(errors).toEqual([]);
    await context.close();
  });

  // Only a damaged profile holds values that are not texts; the page must still render and edit.
  it.each([
    ['nothing stored', null],
    ['a stored null there', '{"upperStake":"1","lowerOdds":null,"upperShare":"10","lowerShare":"10"}'],
    [
      'stored objects whose toString is not a function',
      '{"upperStake":{"toString":0},"lowerOdds":{"toString":0},"upperShare":"10","lowerShare":"10"}',
    ],
  ])('keeps a half-typed minus sign while the page renders again, with %s', async (_case, draft) => {
    const { page, context, errors } = await openPage(browser, inject('pageUrl'), undefined, {
      stored: draft === null ? undefined : { 'vantorel.two-market-draft.v1': draft },
    });
    await typeInto(
      page,
      Object.fromEntries(Object.entries(twoMarketTexts).filter(([id]) => id !== 'lower-odds')),
    );
    await page.locator('#lower-odds').pressSequentially('-');
    // A validation failure renders the whole form again while the input holds only "-".
    await typeInto(page, { 'upper-stake': '' });
    await page.locator('#lower-odds').focus();
    await page.locator('#lower-odds').press('Enter');
    await expect.poll(() => page.locator('#upper-stake-error').count()).toBe(1);
    await page.locator('#lower-odds').pressSequentially('0.95');
    expect(await page.locator('#lower-odds').inputValue()).toBe('-0.95');
    const stored = await page.evaluate(() => localStorage.getItem('vantorel.two-market-draft.v1'));
    expect(JSON.parse(stored ?? '{}')).toMatchObject({ lowerOdds: '-0.95', upperStake: '' });
    expect(errors).toEqual([]);
    await context.close();
  });

  it('centres the base row after calculations and tab round trips, not a copy', async () => {
    const { page, context } = await openPage(browser, inject('pageUrl'), undefined, {
      permissions: ['clipboard-read', 'clipboard-write'],
    });
    await fillIn(page, twoMarketTexts);
    const calculate = page.getByRole('button', { name: '计算' });
    await calculate.click();
    await expect.poll(() => page.locator('.selected-row').count()).toBe(1);
    expect(await trialScrollTop(page)).toBeGreaterThan(0);
    expect(Math.abs(await baseRowOffCentre(page))).toBeLessThanOrEqual(1);

    await scrollTrialTable(page, 0);
    await calculate.click();
    await expect.poll(async () => Math.abs(await baseRowOffCentre(page))).toBeLessThanOrEqual(1);

    await scrollTrialTable(page, 0);
    await page.getByRole('tab', { name: '三门' }).click();
    await page.getByRole('tab', { name: '两门' }).click();
    await expect.poll(async () => Math.abs(await baseRowOffCentre(page))).toBeLessThanOrEqual(1);

    await scrollTrialTable(page, 0);
    await page.getByRole('button', { name: '复制金额' }).click();
    await expect.poll(() => page.getByRole('status').textContent()).toBe('平台B建议投注金额已复制。');
    expect(await trialScrollTop(page)).toBe(0);
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe('1230');
    await context.close();
  });

  it('shows field errors beside the kept result and clears one on its next edit', async () => {
    const { page, context } = await openPage(browser, inject('pageUrl'));
    await fillIn(page, twoMarketTexts);
    await page.locator('#upper-stake').press('Enter');
    await fillIn(page, { 'upper-rebate': '101' });
    await page.locator('#upper-rebate').press('Enter');
    const error = page.locator('#upper-rebate-error');
    await expect.poll(() => error.textContent()).toBe('返利比例范围为 0 至 100');
    expect(await page.locator('#upper-rebate').getAttribute('aria-describedby')).toBe(
      'upper-rebate-error',
    );
    expect(await page.locator(stakeMetric).textContent()).toBe('1,230.00元');
    await page.locator('#upper-rebate').press('Backspace');
    await expect.poll(() => error.count()).toBe(0);
    await context.close();
  });
});

describe('three-way calculator', () => {
  it('calculates, copies the platform C stake and keeps its result across tabs', async () => {
    const { page, context, errors } = await openPage(browser, inject('pageUrl'), undefined, {
      permissions: ['clipboard-read', 'clipboard-write'],
    });
    await page.getByRole('tab', { name: '三门' }).click();
    await fillIn(page, threeMarketTexts);
    await page.locator('#three-c-share').press('Enter');
    const metrics = page.locator('.three-result-metrics dd');
    await expect.poll(() => metrics.allTextContents()).toEqual([
      '670.00元',
      '980.00元',
      expect.stringMatching(/元$/),
    ]);
    expect(await page.locator('tbody td:first-of-type').allTextContents()).toEqual([
      '1.95',
      '3.40',
      '2.35',
    ]);
    await page.getByRole('button', { name: '复制平台C金额' }).click();
    await expect.poll(() => page.getByRole('status').textContent()).toBe('平台C建议投注金额已复制。');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe('980');

    await page.getByRole('tab', { name: '两门' }).click();
    await page.getByRole('tab', { name: '三门' }).click();
    expect(await metrics.first().textContent()).toBe('670.00元');
    expect(await page.getByRole('status').textContent()).toBe('平台C建议投注金额已复制。');
    expect(errors).toEqual([]);
    await context.close();
  });
});

// While a number input holds text that is no number, its value is the empty text; that field must
// fail validation, not count as an empty field.
describe('a field holding text that is no number', () => {
  it.each([
    ['two-way', 'upper-odds', '0.95-', '请输入有效的上盘赔率'],
    ['two-way', 'lower-rebate', '0.5e', '请输入 0 至 100 的返利比例'],
    ['three-way', 'three-a-rebate', '1.5-', '请输入 0 至 100 的返利比例'],
  ])(
    '%s %s holding "%s" gets its message and no new result, and reset clears it',
    async (mode, id, text, message) => {
      const { page, context, errors } = await openPage(browser, inject('pageUrl'));
      if (mode === 'three-way') await page.getByRole('tab', { name: '三门' }).click();
      await typeInto(page, mode === 'two-way' ? twoMarketTexts : threeMarketTexts);
      await page.getByRole('button', { name: '计算' }).click();
      const metrics = page.locator('.result-metrics dd');
      await expect.poll(() => metrics.count()).toBeGreaterThan(0);
      const shown = await metrics.allTextContents();

      const input = page.locator(`#${id}`);
      await typeInto(page, { [id]: text });
      expect(await input.evaluate((element: HTMLInputElement) => element.validity.badInput)).toBe(
        true,
      );
      await input.press('Enter');
      const fieldErrors = () =>
        page
          .locator('.field-error')
          .evaluateAll((paragraphs) => paragraphs.map(({ id, textContent }) => [id, textContent]));
      await expect.poll(fieldErrors).toEqual([[`${id}-error`, message]]);
      expect(await metrics.allTextContents()).toEqual(shown);

      await page.getByRole('button', { name: '重置输入' }).click();
      await expect.poll(fieldErrors).toEqual([]);
      expect(
        await input.evaluate((element: HTMLInputElement) => [
          element.value,
          element.validity.badInput,
        ]),
      ).toEqual(['', false]);
      expect(errors).toEqual([]);
      await context.close();
    },
  );
});

describe('drafts', () => {
  it('survive a reload as compact JSON, while results and the tab start afresh', async () => {
    const { page, context } = await openPage(browser, inject('pageUrl'));
    await fillIn(page, twoMarketTexts);
    await page.locator('#upper-stake').press('Enter');
    await page.getByRole('tab', { name: '三门' }).click();
    await fillIn(page, threeMarketTexts);

    const storage = () =>
      page.evaluate(() => [
        localStorage.getItem('vantorel.two-market-draft.v1'),
        localStorage.getItem('vantorel.three-market-draft.v1'),
      ]);
    expect(await storage()).toEqual([
      '{"upperStake":"1230","upperOdds":"0.9","lowerOdds":"0.9","upperRebatePercent":"1",' +
        '"lowerRebatePercent":"0.5","upperShare":"10","lowerShare":"10"}',
      '{"siteAStake":"1000","siteAOdds":"1.95","siteBOdds":"3.4","siteCOdds":"2.345",' +
        '"siteARebatePercent":"1.5","siteBRebatePercent":"","siteCRebatePercent":"",' +
        '"siteAShare":"10","siteBShare":"10","siteCShare":"9"}',
    ]);

    await page.reload();
    expect(await page.getByRole('tab', { name: '两门' }).getAttribute('aria-selected')).toBe('true');
    for (const [id, text] of Object.entries(twoMarketTexts)) {
      expect(await page.locator(`#${id}`).inputValue()).toBe(text);
    }
    expect(await page.getByText('等待输入').count()).toBe(1);
    await page.getByRole('tab', { name: '三门' }).click();
    for (const [id, text] of Object.entries(threeMarketTexts)) {
      expect(await page.locator(`#${id}`).inputValue()).toBe(text);
    }

    await page.getByRole('button', { name: '重置输入' }).click();
    expect(await page.locator('#three-c-share').inputValue()).toBe('10');
    expect((await storage())[1]).toBe(
      '{"siteAStake":"","siteAOdds":"","siteBOdds":"","siteCOdds":"","siteARebatePercent":"",' +
        '"siteBRebatePercent":"","siteCRebatePercent":"","siteAShare":"10","siteBShare":"10",' +
        '"siteCShare":"10"}',
    );
    await context.close();
  });
});
