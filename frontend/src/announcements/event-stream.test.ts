import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  defaultReconnectDelayMs,
  EventStreamParser,
  maxReconnectDelayMs,
  openEventStream,
} from './event-stream';

type Seen = [string, string][];

function parse(pieces: string[], maxUnits?: number): { seen: Seen; parser: EventStreamParser } {
  const seen: Seen = [];
  const parser = new EventStreamParser((type, data) => seen.push([type, data]), maxUnits);
  for (const piece of pieces) parser.push(piece);
  return { seen, parser };
}

describe('EventStreamParser', () => {
  it.each([
    ['LF line ends', 'event: announcement\ndata: {}\n\n', [['announcement', '{}']]],
    ['CRLF line ends', 'event: announcement\r\ndata: {}\r\n\r\n', [['announcement', '{}']]],
    ['CR line ends', 'event: announcement\rdata: {}\r\r', [['announcement', '{}']]],
    ['mixed line ends', 'data: a\r\ndata: b\rdata: c\n\r\n', [['message', 'a\nb\nc']]],
    ['an unnamed event', 'data: x\n\n', [['message', 'x']]],
    ['no space after the colon', 'event:announcement\ndata:{}\n\n', [['announcement', '{}']]],
    ['only the first space removed', 'data:  x \n\n', [['message', ' x ']]],
    ['a field without a colon', 'data\ndata\n\n', [['message', '\n']]],
    ['comments', ': ping\n:\ndata: x\n: more\n\n', [['message', 'x']]],
    ['unknown fields and ids', 'foo: 1\nid: 7\ndata: x\nDATA: y\n\n', [['message', 'x']]],
    ['an event type without data', 'event: announcement\n\ndata: x\n\n', [['message', 'x']]],
    ['a colon inside the value', 'data: {"a":"b:c"}\n\n', [['message', '{"a":"b:c"}']]],
    ['the last event type wins', 'event: a\nevent: announcement\ndata: 1\n\n', [['announcement', '1']]],
    ['an event left open at the end', 'data: 1\n\ndata: 2\n', [['message', '1']]],
    ['several events', 'data: 1\n\nevent: e\ndata: 2\n\n', [['message', '1'], ['e', '2']]],
  ] as const)('reads %s, whole or split at any point', (_name, text, expected) => {
    expect(parse([text]).seen).toEqual(expected);
    expect(parse([...text]).seen).toEqual(expected);
    for (let cut = 1; cut < text.length; cut += 1) {
      expect(parse([text.slice(0, cut), text.slice(cut)]).seen).toEqual(expected);
    }
  });

  it('ends no second line with the LF of a CRLF pair split across pieces', () => {
    expect(parse(['data: a\r', '\ndata: b\r', '\n\r', '\n']).seen).toEqual([['message', 'a\nb']]);
  });

  it.each([
    ['digits', '250', 250],
    ['zero', '0', 0],
    ['a sign', '-5', defaultReconnectDelayMs],
    ['a fraction', '1.5', defaultReconnectDelayMs],
    ['nothing', '', defaultReconnectDelayMs],
    ['the longest delay a timer holds', '2147483647', maxReconnectDelayMs],
    ['one more than a timer holds', '2147483648', maxReconnectDelayMs],
    ['23 digits', '12345678901234567890123', maxReconnectDelayMs],
  ])('takes a retry field of %s only when it is all digits', (_name, value, expected) => {
    expect(parse([`retry: ${value}\n\n`]).parser.reconnectDelayMs).toBe(expected);
  });

  it.each([
    ['one endless data line', ['data: ', ...Array<string>(20).fill('x'.repeat(10))]],
    ['many data lines never closed by a blank line', Array<string>(20).fill('data: xxxxxxxx\n')],
    ['an endless line of another field', ['event: ', ...Array<string>(20).fill('x'.repeat(10))]],
  ])('throws once %s outgrows the bound', (_name, pieces) => {
    expect(() => parse(pieces, 100)).toThrow(/more than 100 units/);
  });

  it('lets events up to the bound through, and a new event starts from nothing', () => {
    const data = 'x'.repeat(90);
    expect(parse([`data: ${data}\n\n`, `data: ${data}\n\n`], 100).seen).toEqual([
      ['message', data],
      ['message', data],
    ]);
  });
});

interface StreamCall {
  url: string;
  init: RequestInit;
  send: (text: string | Uint8Array) => void;
  end: () => void;
  fail: () => void;
}

let calls: StreamCall[];

function respond(url: string, init: RequestInit, status: number, contentType: string): Response {
  const encoder = new TextEncoder();
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      init.signal?.addEventListener('abort', () =>
        controller.error(new DOMException('The operation was aborted.', 'AbortError')),
      );
      calls.push({
        url,
        init,
        send: (text) => {
          try {
            controller.enqueue(typeof text === 'string' ? encoder.encode(text) : text);
          } catch {
            // The page has cancelled the body: nothing more reaches it.
          }
        },
        end: () => controller.close(),
        fail: () => controller.error(new TypeError('network error')),
      });
    },
  });
  // A 204 answer carries no body at all.
  return new Response(status === 204 ? null : body, { status, headers: { 'Content-Type': contentType } });
}

const settle = () => vi.advanceTimersByTimeAsync(0);

describe('openEventStream', () => {
  let answer: { status: number; contentType: string };
  let closes: (() => void)[];

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    calls = [];
    closes = [];
    answer = { status: 200, contentType: 'text/event-stream; charset=utf-8' };
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string, init: RequestInit) =>
        respond(url, init, answer.status, answer.contentType),
      ),
    );
  });

  afterEach(() => {
    for (const close of closes) close();
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  function open(maxUnits?: number) {
    const onEvent = vi.fn();
    closes.push(openEventStream('http://feed.test/events', { onEvent, maxUnits }));
    return onEvent;
  }

  it('sends a no-store request for an event stream and nothing else', async () => {
    open();
    await settle();
    expect(calls).toHaveLength(1);
    expect(calls[0].url).toBe('http://feed.test/events');
    expect(calls[0].init.cache).toBe('no-store');
    expect(calls[0].init.credentials).toBeUndefined();
    expect(calls[0].init.headers).toEqual({ Accept: 'text/event-stream' });
  });

  it('drops a byte-order mark at the start and decodes UTF-8 split inside a character', async () => {
    const onEvent = open();
    await settle();
    const bytes = new TextEncoder().encode('\ufeffdata: 公告\n\n');
    calls[0].send(bytes.slice(0, 12));
    calls[0].send(bytes.slice(12));
    await settle();
    expect(onEvent.mock.calls).toEqual([['message', '公告']]);
  });

  it.each([
    ['ended by the service', (call: StreamCall) => call.end()],
    ['broken off', (call: StreamCall) => call.fail()],
  ])('reconnects after the reconnection delay once %s, dropping the open event', async (_name, cut) => {
    const onEvent = open();
    await settle();
    calls[0].send('retry: 500\n\ndata: half');
    await settle();
    cut(calls[0]);
    await vi.advanceTimersByTimeAsync(499);
    expect(calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toHaveLength(2);
    calls[1].send('data: whole\n\n');
    await settle();
    expect(onEvent.mock.calls).toEqual([['message', 'whole']]);
  });

  it('waits the default delay before the service sets one', async () => {
    open();
    await settle();
    calls[0].end();
    await vi.advanceTimersByTimeAsync(defaultReconnectDelayMs - 1);
    expect(calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toHaveLength(2);
  });

  // A timer wraps a delay above 2^31 - 1 ms to nearly nothing, which would hammer the service.
  it.each(['2147483647', '2147483648', '4294967596', '12345678901234567890123'])(
    'waits the longest delay a timer holds after retry: %s, never less',
    async (retry) => {
      open();
      await settle();
      calls[0].send(`retry: ${retry}\n\n`);
      await settle();
      calls[0].end();
      await vi.advanceTimersByTimeAsync(maxReconnectDelayMs - 1);
      expect(calls).toHaveLength(1);
      await vi.advanceTimersByTimeAsync(1);
      expect(calls).toHaveLength(2);
    },
  );

  it.each([
    ['status 204', 204, 'text/event-stream'],
    ['status 500', 500, 'text/event-stream'],
    ['another content type', 200, 'text/plain'],
  ])('stays closed after an answer with %s', async (_name, status, contentType) => {
    answer = { status, contentType };
    open();
    await vi.advanceTimersByTimeAsync(10 * defaultReconnectDelayMs);
    expect(calls).toHaveLength(1);
  });

  it('closes for good once an event outgrows the bound', async () => {
    const onEvent = open(1000);
    await settle();
    calls[0].send('data: small\n\n');
    for (let piece = 0; piece < 20; piece += 1) calls[0].send(`data: ${'x'.repeat(100)}\n`);
    await settle();
    calls[0].send('\n');
    await vi.advanceTimersByTimeAsync(10 * defaultReconnectDelayMs);
    expect(calls).toHaveLength(1);
    expect(onEvent.mock.calls).toEqual([['message', 'small']]);
  });

  it('stops reading and reconnecting when closed', async () => {
    const onEvent = open();
    await settle();
    closes[0]();
    expect(calls[0].init.signal?.aborted).toBe(true);
    await vi.advanceTimersByTimeAsync(10 * defaultReconnectDelayMs);
    expect(calls).toHaveLength(1);
    expect(onEvent).not.toHaveBeenCalled();
  });
});
