import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import type { Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { defaultAnnouncement, releaseAnnouncementApiBase } from '../src/announcements/defaults';
// @ts-expect-error: a plain JavaScript tool without type declarations.
import { serveFolder } from '../tools/serve-dist.mjs';
import { launchBrowser, openPage } from './browser';
import { npmBuild, viteBuild } from './vite-build';

let folder: string;

beforeAll(async () => {
  folder = await mkdtemp(join(tmpdir(), 'quoravel-release-'));
});

afterAll(async () => {
  await rm(folder, { recursive: true, force: true });
});

interface ServiceCalls {
  serviceCalls: string[];
}

/** Records, before the page's own script runs, every request it starts by fetch or EventSource. */
function recordServiceCalls(): void {
  const calls: string[] = [];
  (window as unknown as ServiceCalls).serviceCalls = calls;
  const { fetch } = window;
  window.fetch = (input, init) => {
    calls.push(`fetch ${input instanceof Request ? input.url : String(input)}`);
    return fetch(input, init);
  };
  const Original = window.EventSource;
  window.EventSource = class extends Original {
    constructor(url: string | URL, init?: EventSourceInit) {
      calls.push(`EventSource ${String(url)}`);
      super(url, init);
    }
  };
}

async function scriptOf(outDir: string): Promise<string> {
  const assets = join(outDir, 'assets');
  const names = (await readdir(assets)).filter((name) => name.endsWith('.js'));
  const texts = await Promise.all(names.map((name) => readFile(join(assets, name), 'utf8')));
  return texts.join('\n');
}

describe('the service address', () => {
  it('is the program constant in a release build, whatever the environment holds', async () => {
    const outDir = join(folder, 'release');
    // The shell a developer left pointing at a local service.
    await viteBuild(['--outDir', outDir], { VITE_ANNOUNCEMENT_API_BASE: 'http://127.0.0.1:9' });
    const script = await scriptOf(outDir);
    expect(script.includes(releaseAnnouncementApiBase)).toBe(true);
    expect(script.includes('127.0.0.1:9')).toBe(false);
  });

  it.each([
    ['not a URL at all', 'http://['],
    ['a host without a scheme', 'notice.example.com'],
    ['another scheme', 'ftp://notice.example.com'],
  ])('of a local build that is %s switches the feed off and the page still runs', async (_case, apiBase) => {
    const outDir = join(folder, `local-${apiBase.replace(/\W/g, '')}`);
    await viteBuild(['--mode', 'local-service', '--outDir', outDir], {
      VITE_ANNOUNCEMENT_API_BASE: apiBase,
    });
    const server = (await serveFolder(outDir)) as Server;
    const browser = await launchBrowser();
    try {
      const { port } = server.address() as AddressInfo;
      const { page, errors } = await openPage(browser, `http://127.0.0.1:${port}/`, undefined, {
        initScript: recordServiceCalls,
      });
      await page.locator('#upper-stake').fill('1230');
      await expect
        .poll(() => page.evaluate(() => localStorage.getItem('vantorel.two-market-draft.v1')))
        .toContain('"upperStake":"1230"');
      expect(await page.locator('.announcement-track').textContent()).toBe(
        defaultAnnouncement.text + defaultAnnouncement.href,
      );
      const requested = await page.evaluate(() =>
        performance.getEntriesByType('resource').map((entry) => entry.name),
      );
      expect(requested.filter((url) => url.includes('/api/v1/'))).toEqual([]);
      // A request that fails at once, such as one to another scheme, leaves no entry above.
      expect(await page.evaluate(() => (window as unknown as ServiceCalls).serviceCalls)).toEqual([]);
      expect(errors).toEqual([]);
    } finally {
      await browser.close();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    }
  });
});

describe('the release build', () => {
  // React's production bundle links its shortened errors to react.dev; only the development one
  // carries the warnings of its checks, and runs every effect twice under strict mode.
  it.each([
    ['NODE_ENV=development', { NODE_ENV: 'development' }],
    ['NODE_ENV=test', { NODE_ENV: 'test' }],
    ['no NODE_ENV', {}],
  ])('with %s in the environment carries React\'s production build', async (_case, env) => {
    const outDir = join(folder, `node-env-${Object.values(env).join('') || 'unset'}`);
    await npmBuild(['--outDir', outDir], env);
    const script = await scriptOf(outDir);
    expect(script.includes('https://react.dev/errors/')).toBe(true);
    expect(script.includes('Each child in a list should have a unique')).toBe(false);
  });
});
