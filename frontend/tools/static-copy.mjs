// Writes a static copy of the built page's first screen: the markup that the page renders at
// start in the desktop window (shell object present, nothing stored), with its style sheet inlined
// and no script. The host benchmark shows it in a bare web view as the floor for start-up.
// Usage: node tools/static-copy.mjs <output.html> [dist folder]
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { chromium } from 'playwright-core';

import { serveFolder } from './serve-dist.mjs';

const [output, dist = 'dist'] = process.argv.slice(2);
if (output === undefined) {
  console.error('usage: node tools/static-copy.mjs <output.html> [dist folder]');
  process.exit(2);
}

const server = await serveFolder(dist);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
try {
  const context = await browser.newContext({ viewport: { width: 1024, height: 728 } });
  // The shell's object, so the title bar shows its hide button as in the desktop window.
  await context.addInitScript(() => {
    Object.defineProperty(window, 'desktopShell', { value: { hide() {} }, enumerable: true });
  });
  const page = await context.newPage();
  // Only the page's own files: the announcement service stays out of the copy.
  await page.route('**/*', (route) =>
    route.request().url().startsWith(origin) ? route.continue() : route.abort(),
  );
  await page.goto(`${origin}/`);
  await page.waitForSelector('#root > *');
  const { markup, sheets } = await page.evaluate(() => {
    const links = [...document.querySelectorAll('link[rel="stylesheet"]')];
    const hrefs = links.map((link) => new URL(link.getAttribute('href') ?? '', location.href).pathname);
    for (const node of [...document.querySelectorAll('script'), ...links]) node.remove();
    return { markup: document.documentElement.outerHTML, sheets: hrefs };
  });
  const styles = await Promise.all(sheets.map((path) => readFile(join(dist, path), 'utf8')));
  const style = `<style>${styles.join('\n')}</style>`;
  const html = `<!doctype html>\n${markup.replace('</head>', `${style}</head>`)}`;
  await writeFile(output, html);
} finally {
  await browser.close();
  server.close();
}
