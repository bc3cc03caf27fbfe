import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { announcementCacheKey } from './cache';
import { maxSnapshotBytes, snapshotTimeLimitMs, subscribeAnnouncements } from './subscribe';

const base = 'http://feed.test';
const snapshotUrl = `${base}/api/v1/announcement`;
const eventsUrl = `${base}/api/v1/announcement/events`;

function record(revision: number, text = `公告 ${revision}`, enabled = true) {
  return { text, href: 'https://example.com/', enabled, revision, updatedAt: '' };
}

function shown(revision: number, text = `公告 ${revision}`) {
  return { text, href: 'https://example.com/', revision, updatedAt: '' };
}

/** One event stream the page opened: the test sends its events; closing it aborts the request. */
class FakeStream {
  private controller: ReadableStreamDefaultController<Uint8Array> | undefined;
  readonly response: Response;

  constructor(
    readonly url: string,
    readonly init: RequestInit,
  ) {
    const body = new ReadableStream<Uint8Array>({
      start: (controller) => {
        this.controller = controller;
      },
    });
    init.signal?.addEventListener('abort', () =>
      this.controller?.error(new DOMException('', 'AbortError')),
    );
    this.response = new Response(body, { headers: { 'Content-Type': 'text/event-stream' } });
  }

  get closed(): boolean {
    return this.init.signal?.aborted === true;
  }

  emit(type: string, data: string): void {
    const block = `event: ${type}\n${data.split('\n').map((line) => `data: ${line}\n`).join('')}\n`;
    this.controller?.enqueue(new TextEncoder().encode(block));
  }
}

interface FetchCall {
  url: string;
  init: RequestInit;
  answer: (response: Response) => void;
  fail: (error: Error) => void;
}

let calls: FetchCall[];
let streams: FakeStream[];

function answer(call: FetchCall, status: number, body: unknown): Response {
  const response = new Response(typeof body === 'string' ? body : JSON.stringify(body), { status });
  call.answer(response);
  return response;
}

// Lets pending promise chains, including body and stream reads, run to their end.
async function settle(): Promise<void> {
  for (let turn = 0; turn < 5; turn += 1) await new Promise((resolve) => setTimeout(resolve, 0));
}

/** A status-200 answer whose body arrives only when the test says so. */
function heldBody(): { response: Response; finish: (text: string) => void } {
  let finish: (text: string) => void = () => {};
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      finish = (text) => {
        controller.enqueue(new TextEncoder().encode(text));
        controller.close();
      };
    },
  });
  return { response: new Response(body, { status: 200 }), finish: (text) => finish(text) };
}

function storedRecord(): unknown {
  const text = window.localStorage.getItem(announcementCacheKey);
  return text === null ? null : JSON.parse(text);
}

let cleanUps: (() => void)[];

function subscribe(options: { apiBase?: string; pollIntervalMs?: number } = {}) {
  const onChange = vi.fn();
  const cleanUp = subscribeAnnouncements({ apiBase: base, onChange, ...options });
  cleanUps.push(cleanUp);
  return { onChange, cleanUp };
}

function setVisibility(state: DocumentVisibilityState): void {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
  document.dispatchEvent(new Event('visibilitychange'));
}

beforeEach(() => {
  cleanUps = [];
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
  calls = [];
  streams = [];
  vi.stubGlobal(
    'fetch',
    vi.fn((url: string, init: RequestInit) => {
      if (url.endsWith('/events')) {
        const stream = new FakeStream(url, init);
        streams.push(stream);
        return Promise.resolve(stream.response);
      }
      return new Promise<Response>((resolve, reject) => {
          init.signal?.addEventListener('abort', () =>
            reject(new DOMException('The operation was aborted.', 'AbortError')),
          );
        calls.push({ url, init, answer: resolve, fail: reject });
      });
    }),
  );
});

afterEach(() => {
  for (const cleanUp of cleanUps) cleanUp();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  Reflect.deleteProperty(document, 'visibilityState');
});

describe('subscribeAnnouncements: addresses', () => {
  it.each([
    '',
    '   ',
    '/',
    '///',
    '\u3000/\t',
    ' // \ufeff',
    'http://[',
    'https://',
    'notice.example.com',
    '//notice.example.com',
    'ftp://notice.example.com',
  ])(
    'does nothing at all for the base %j',
    (apiBase) => {
      window.localStorage.setItem(announcementCacheKey, JSON.stringify(record(1)));
      const getItem = vi.spyOn(Storage.prototype, 'getItem');
      const setInterval = vi.spyOn(window, 'setInterval');
      const windowListener = vi.spyOn(window, 'addEventListener');
      const documentListener = vi.spyOn(document, 'addEventListener');
      const { onChange, cleanUp } = subscribe({ apiBase });
      cleanUp();
      expect(getItem).not.toHaveBeenCalled();
      expect(fetch).not.toHaveBeenCalled();
      expect(streams).toEqual([]);
      expect(setInterval).not.toHaveBeenCalled();
      expect(windowListener).not.toHaveBeenCalled();
      expect(documentListener).not.toHaveBeenCalled();
      expect(onChange).not.toHaveBeenCalled();
    },
  );

  it.each([base, `${base}/`, `${base}///`, ` ${base}/ \u3000`])(
    'sends a bare no-store request and opens one stream without credentials for %j',
    (apiBase) => {
      subscribe({ apiBase });
      expect(calls).toHaveLength(1);
      expect(calls[0].url).toBe(snapshotUrl);
      expect(Object.keys(calls[0].init).sort()).toEqual(['cache', 'signal']);
      expect(calls[0].init.cache).toBe('no-store');
      expect(streams).toHaveLength(1);
      expect(streams[0].url).toBe(eventsUrl);
      expect(streams[0].init.credentials).toBeUndefined();
    },
  );
});

describe('subscribeAnnouncements: the stored copy', () => {
  it.each([
    ['an enabled record is shown', record(4), shown(4)],
    ['a disabled record removes the banner', record(4, '', false), null],
  ])('%s before any answer, without writing it back', (_name, stored, expected) => {
    window.localStorage.setItem(announcementCacheKey, JSON.stringify(stored));
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    const { onChange } = subscribe();
    expect(onChange.mock.calls).toEqual([[expected]]);
    expect(calls).toHaveLength(1);
    expect(setItem).not.toHaveBeenCalled();
  });

  it('passes over junk in storage and applies the first valid answer', async () => {
    window.localStorage.setItem(announcementCacheKey, '{"revision":9');
    const { onChange } = subscribe();
    expect(onChange).not.toHaveBeenCalled();
    answer(calls[0], 200, record(0));
    await settle();
    expect(onChange.mock.calls).toEqual([[shown(0)]]);
    expect(storedRecord()).toEqual(record(0));
  });

  it('ignores served records older than the stored one, and applies an equal revision', async () => {
    window.localStorage.setItem(announcementCacheKey, JSON.stringify(record(7, '旧')));
    const { onChange } = subscribe();
    answer(calls[0], 200, record(5, '更旧'));
    streams[0].emit('announcement', JSON.stringify(record(6)));
    await settle();
    expect(onChange.mock.calls).toEqual([[shown(7, '旧')]]);
    expect(storedRecord()).toEqual(record(7, '旧'));

    streams[0].emit('announcement', JSON.stringify(record(7, '新')));
    await settle();
    expect(onChange).toHaveBeenLastCalledWith(shown(7, '新'));
    expect(storedRecord()).toEqual(record(7, '新'));
  });

  it('follows the service when storage refuses every access', async () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const { onChange } = subscribe();
    answer(calls[0], 200, record(1));
    await settle();
    expect(onChange.mock.calls).toEqual([[shown(1)]]);
  });
});

describe('subscribeAnnouncements: applying records', () => {
  it('applies in revision order, re-applies a tie and stores only what it applies', async () => {
    const { onChange } = subscribe();
    await settle();
    const stream = streams[0];
    stream.emit('announcement', JSON.stringify(record(3)));
    stream.emit('announcement', JSON.stringify(record(2)));
    stream.emit('announcement', JSON.stringify({ ...record(3, '同号新文'), extra: 'dropped' }));
    stream.emit('announcement', JSON.stringify(record(9, '', false)));
    stream.emit('announcement', JSON.stringify(record(8)));
    await settle();
    expect(onChange.mock.calls).toEqual([[shown(3)], [shown(3, '同号新文')], [null]]);
    expect(storedRecord()).toEqual(record(9, '', false));

    answer(calls[0], 200, record(10, '重新开启'));
    await settle();
    expect(onChange).toHaveBeenLastCalledWith(shown(10, '重新开启'));
    expect(storedRecord()).toEqual(record(10, '重新开启'));
  });

  it.each([
    ['an unnamed event', 'message', JSON.stringify(record(1))],
    ['an event of another type', 'notice', JSON.stringify(record(1))],
    ['data that is not JSON', 'announcement', '{"text":'],
    ['an invalid record', 'announcement', JSON.stringify(record(-1))],
    ['a list', 'announcement', JSON.stringify([record(1)])],
  ])('ignores %s and keeps the stream open', async (_name, type, data) => {
    const { onChange } = subscribe();
    await settle();
    const stream = streams[0];
    stream.emit(type, data);
    await settle();
    expect(onChange).not.toHaveBeenCalled();
    expect(storedRecord()).toBeNull();
    expect(stream.closed).toBe(false);
    stream.emit('announcement', JSON.stringify(record(1)));
    await settle();
    expect(onChange.mock.calls).toEqual([[shown(1)]]);
  });

  it.each([
    ['status 300', 300, record(1)],
    ['status 404', 404, record(1)],
    ['status 503', 503, record(1)],
    ['a body that is not JSON', 200, '<html>'],
    ['an empty body', 200, ''],
    ['a JSON list', 200, [record(1)]],
    ['a JSON number', 200, 5],
    ['JSON null', 200, null],
    ['an invalid record', 200, record(1, '')],
  ])('changes nothing for an answer with %s', async (_name, status, body) => {
    const { onChange } = subscribe();
    const response = answer(calls[0], status, body);
    await settle();
    if (status !== 200) expect(response.bodyUsed).toBe(false);
    expect(onChange).not.toHaveBeenCalled();
    expect(storedRecord()).toBeNull();
  });

  // A valid record padded with a further key to exactly this many bytes of UTF-8.
  function paddedRecord(bytes: number): string {
    const head = JSON.stringify({ ...record(3, '填充的公告'), padding: '' }).slice(0, -2);
    return `${head}${'x'.repeat(bytes - new TextEncoder().encode(head).length - 2)}"}`;
  }

  it.each([
    ['up to the size bound is applied', maxSnapshotBytes, [[shown(3, '填充的公告')]]],
    ['one byte beyond the bound is not', maxSnapshotBytes + 1, []],
  ])('an answer %s', async (_name, bytes, expected) => {
    const { onChange } = subscribe();
    const body = paddedRecord(bytes);
    expect(new TextEncoder().encode(body).length).toBe(bytes);
    answer(calls[0], 200, body);
    await settle();
    expect(onChange.mock.calls).toEqual(expected);
  });

  it('gives up an answer still arriving at the time limit, and the next poll still applies', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout'] });
    const { onChange } = subscribe();
    const { response, finish } = heldBody();
    calls[0].answer(response);
    await vi.advanceTimersByTimeAsync(snapshotTimeLimitMs - 1);
    expect(calls[0].init.signal?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls[0].init.signal?.aborted).toBe(true);
    finish(JSON.stringify(record(4)));
    await vi.advanceTimersByTimeAsync(0);
    expect(onChange).not.toHaveBeenCalled();

    window.dispatchEvent(new Event('online'));
    answer(calls[1], 200, record(5));
    await vi.advanceTimersByTimeAsync(0);
    expect(onChange.mock.calls).toEqual([[shown(5)]]);
  });

  it('swallows a network failure', async () => {
    const { onChange } = subscribe();
    calls[0].fail(new TypeError('Failed to fetch'));
    await settle();
    expect(onChange).not.toHaveBeenCalled();
  });
});

describe('subscribeAnnouncements: triggers', () => {
  it('polls every interval, on "online" and when the page becomes visible', () => {
    subscribe();
    expect(calls).toHaveLength(1);
    vi.advanceTimersByTime(59_999);
    expect(calls).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(calls).toHaveLength(2);
    vi.advanceTimersByTime(60_000);
    expect(calls).toHaveLength(3);
    window.dispatchEvent(new Event('online'));
    expect(calls).toHaveLength(4);
    setVisibility('hidden');
    expect(calls).toHaveLength(4);
    setVisibility('visible');
    expect(calls).toHaveLength(5);
    expect(new Set(calls.map((call) => call.url))).toEqual(new Set([snapshotUrl]));
  });

  it('takes another poll interval when given', () => {
    subscribe({ pollIntervalMs: 1000 });
    vi.advanceTimersByTime(3000);
    expect(calls).toHaveLength(4);
  });

  it('lets only the newest request apply: a newer trigger aborts the one under way', async () => {
    const { onChange } = subscribe();
    vi.advanceTimersByTime(60_000);
    window.dispatchEvent(new Event('online'));
    expect(calls.map((call) => call.init.signal?.aborted)).toEqual([true, true, false]);
    answer(calls[2], 200, record(1, '最新'));
    answer(calls[0], 200, record(5, '被取消'));
    await settle();
    expect(onChange.mock.calls).toEqual([[shown(1, '最新')]]);
    expect(storedRecord()).toEqual(record(1, '最新'));
  });

  it('drops a body that finished reading after a newer request started', async () => {
    const { onChange } = subscribe();
    const { response, finish } = heldBody();
    calls[0].answer(response);
    await settle();
    window.dispatchEvent(new Event('online'));
    finish(JSON.stringify(record(4)));
    await settle();
    expect(onChange).not.toHaveBeenCalled();
    expect(storedRecord()).toBeNull();
  });
});

describe('subscribeAnnouncements: clean-up', () => {
  it('stops everything, and nothing applies afterwards, not even an answer under way', async () => {
    const { onChange, cleanUp } = subscribe();
    await settle();
    const stream = streams[0];
    const pending = calls[0];
    cleanUp();
    expect(pending.init.signal?.aborted).toBe(true);
    expect(stream.closed).toBe(true);

    pending.answer(new Response(JSON.stringify(record(1)), { status: 200 }));
    vi.advanceTimersByTime(180_000);
    window.dispatchEvent(new Event('online'));
    setVisibility('visible');
    await settle();
    expect(calls).toHaveLength(1);
    expect(onChange).not.toHaveBeenCalled();
    expect(storedRecord()).toBeNull();
  });

  it('drops a body still being read when the clean-up runs', async () => {
    const { onChange, cleanUp } = subscribe();
    const { response, finish } = heldBody();
    calls[0].answer(response);
    await settle();
    cleanUp();
    finish(JSON.stringify(record(4)));
    await settle();
    expect(onChange).not.toHaveBeenCalled();
    expect(storedRecord()).toBeNull();
  });
});
