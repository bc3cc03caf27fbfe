import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { expect, inject, it } from 'vitest';

import { launchBrowser, openPage } from '../e2e/browser';
import { fillIn, twoMarketTexts } from '../e2e/page-actions';

const budgetBytes = { js: 75 * 1024, css: 6 * 1024 };

function assetSizes(extension: 'js' | 'css') {
  const folder = join('dist', 'assets');
  const files = readdirSync(folder).filter((name) => name.endsWith(`.${extension}`));
  let raw = 0;
  let gzipped = 0;
  for (const name of files) {
    const bytes = readFileSync(join(folder, name));
    raw += bytes.length;
    gzipped += gzipSync(bytes, { level: 9 }).length;
  }
  return { files: files.length, raw, gzipped };
}

const kib = (bytes: number) => `${(bytes / 1024).toFixed(2)} KiB`;

it('reports the bundle sizes against their budgets', () => {
  for (const extension of ['js', 'css'] as const) {
    const { files, raw, gzipped } = assetSizes(extension);
    expect(files).toBe(1);
    const budget = budgetBytes[extension];
    const verdict = gzipped <= budget ? 'within' : 'OVER';
    console.log(
      `page ${extension}: ${kib(raw)} raw, ${kib(gzipped)} gzipped (${gzipped} bytes); ` +
        `budget ${kib(budget)}: ${verdict}`,
    );
  }
});

it('reports the time from a two-way submit to the painted result', async () => {
  const browser = await launchBrowser();
  try {
    const { page, context } = await openPage(browser, inject('pageUrl'));
    await fillIn(page, twoMarketTexts);
    // Alternating odds make every submit rebuild all 21 rows, the heaviest render of the tab.
    const timings = await page.evaluate(async (runs) => {
      const button = document.querySelector('.primary-button') as HTMLButtonElement;
      const odds = document.getElementById('lower-odds') as HTMLInputElement;
      const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
      // Posted from inside a frame's callbacks, a message is handled only once that frame's
      // style, layout and paint are done.
      const frameDone = () =>
        new Promise<number>((resolve) => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve(performance.now());
          channel.port2.postMessage(null);
        });
      const painted: number[] = [];
      const scripted: number[] = [];
      for (let run = 0; run < runs + 5; run += 1) {
        odds.value = run % 2 === 0 ? '0.91' : '0.9';
        odds.dispatchEvent(new Event('input', { bubbles: true }));
        await nextFrame();
        await nextFrame();
        // Now inside a frame's callbacks: the click's changes are painted by this very frame.
        const start = performance.now();
        button.click();
        scripted.push(performance.now() - start);
        painted.push((await frameDone()) - start);
      }
      return { painted: painted.slice(5), scripted: scripted.slice(5) };
    }, 20);
    const median = (values: number[]) => {
      const sorted = [...values].sort((a, b) => a - b);
      return sorted[Math.floor(sorted.length / 2)];
    };
    expect(timings.painted).toHaveLength(20);
    console.log(
      `two-way submit over 20 runs: median ${median(timings.painted).toFixed(1)} ms to the ` +
        `painted result (goal 16 ms), ${median(timings.scripted).toFixed(1)} ms until the ` +
        `click's dispatch returned; slowest ${Math.max(...timings.painted).toFixed(1)} ms`,
    );
    await context.close();
  } finally {
    await browser.close();
  }
});
