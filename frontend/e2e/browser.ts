import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';

// Debian's Chromium, never a downloaded one; the flags keep it off the closed network.
export function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

export interface OpenPage {
  context: BrowserContext;
  page: Page;
  errors: string[];
}

export interface PageOptions {
  /** Browser permissions granted to the page's origin, such as 'clipboard-read'. */
  permissions?: string[];
  /** A script run in the page before any of the page's own, such as a stand-in shell object. */
  initScript?: () => void;
  /** Local storage items set before the page's own script runs, on the tab's first load only. */
  stored?: Readonly<Record<string, string>>;
}

function seedStorage(items: Readonly<Record<string, string>>): void {
  if (window.sessionStorage.getItem('seeded') === null) {
    window.sessionStorage.setItem('seeded', '1');
    for (const [key, value] of Object.entries(items)) window.localStorage.setItem(key, value);
  }
}

/** A fresh context (so fresh local storage) with the page open at the given size. */
export async function openPage(
  browser: Browser,
  url: string,
  viewport = { width: 1024, height: 728 },
  options: PageOptions = {},
): Promise<OpenPage> {
  const context = await browser.newContext({ viewport, locale: 'zh-CN' });
  if (options.permissions !== undefined) {
    await context.grantPermissions(options.permissions, { origin: new URL(url).origin });
  }
  if (options.initScript !== undefined) {
    await context.addInitScript(options.initScript);
  }
  if (options.stored !== undefined) {
    await context.addInitScript(seedStorage, options.stored);
  }
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  return { context, page, errors };
}
