import type { Page } from 'playwright-core';

/** Inputs whose recommended stake on platform B is 1230 (shown as 1,230.00). */
export const twoMarketTexts: Readonly<Record<string, string>> = {
  'upper-stake': '1230',
  'upper-odds': '0.9',
  'upper-rebate': '1',
  'lower-odds': '0.9',
  'lower-rebate': '0.5',
};

export const threeMarketTexts: Readonly<Record<string, string>> = {
  'three-site-a-stake': '1000',
  'three-a-odds': '1.95',
  'three-a-rebate': '1.5',
  'three-b-odds': '3.4',
  'three-c-odds': '2.345',
  'three-c-share': '9',
};

/** Fills each input with its text, one input event per input. */
export async function fillIn(page: Page, texts: Readonly<Record<string, string>>): Promise<void> {
  for (const [id, text] of Object.entries(texts)) {
    await page.locator(`#${id}`).fill(text);
  }
}

/** Types each text key by key into its emptied input, as a user would. */
export async function typeInto(page: Page, texts: Readonly<Record<string, string>>): Promise<void> {
  for (const [id, text] of Object.entries(texts)) {
    await page.locator(`#${id}`).fill('');
    await page.locator(`#${id}`).pressSequentially(text);
  }
}

/** How far the base row's centre lies from the middle of the trial table's visible height. */
export function baseRowOffCentre(page: Page): Promise<number> {
  return page.evaluate(() => {
    const wrap = document.querySelector('.trial-table-wrap') as HTMLElement;
    const row = document.querySelector('.selected-row') as HTMLElement;
    const wrapBox = wrap.getBoundingClientRect();
    const rowBox = row.getBoundingClientRect();
    return rowBox.top + rowBox.height / 2 - (wrapBox.top + wrap.clientTop + wrap.clientHeight / 2);
  });
}

export function trialScrollTop(page: Page): Promise<number> {
  return page.evaluate(
    () => (document.querySelector('.trial-table-wrap') as HTMLElement).scrollTop,
  );
}

export async function scrollTrialTable(page: Page, top: number): Promise<void> {
  await page.evaluate((value) => {
    (document.querySelector('.trial-table-wrap') as HTMLElement).scrollTop = value;
  }, top);
}
