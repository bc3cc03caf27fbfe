// A local announcement service for development and browser tests: real HTTP on 127.0.0.1.
// Requests are routed to a channel by their Origin, so parallel tests never share state; a
// channel can also be told to misbehave in the ways a remote service might.
import { createServer } from 'node:http';

export const snapshotPath = '/api/v1/announcement';
export const eventsPath = '/api/v1/announcement/events';

/** One `event:`/`data:` block of a server-sent event stream; a null name sends an unnamed one. */
export function formatEvent(name, data) {
  const lines = name === null ? [] : [`event: ${name}`];
  for (const line of String(data).split('\n')) lines.push(`data: ${line}`);
  return `${lines.join('\n')}\n\n`;
}

function revisionOf(record) {
  return record !== null && typeof record === 'object' && typeof record.revision === 'number'
    ? record.revision
    : null;
}

export class OlderRevisionError extends Error {}

/**
 * Writes `head`, then `chunk` over and over at about `bytesPerSecond`, waiting whenever the
 * reader falls behind; ends with `tail` once `totalBytes` are out, if given. Counts the bytes sent
 * in the log entry.
 */
function flood(response, entry, flooding) {
  const { head = '', chunk, bytesPerSecond, totalBytes = Infinity, tail = '' } = flooding;
  entry.sentBytes = 0;
  const write = (text) => {
    entry.sentBytes += Buffer.byteLength(text);
    return response.write(text);
  };
  write(head);
  const ticksPerSecond = 100;
  let waiting = false;
  const timer = setInterval(() => {
    let budget = bytesPerSecond / ticksPerSecond;
    while (!waiting && budget > 0 && entry.sentBytes < totalBytes) {
      budget -= chunk.length;
      if (!write(chunk)) {
        waiting = true;
        response.once('drain', () => (waiting = false));
      }
    }
    if (entry.sentBytes >= totalBytes) {
      clearInterval(timer);
      response.end(tail);
    }
  }, 1000 / ticksPerSecond);
  response.on('close', () => clearInterval(timer));
}

function headersOf(request) {
  const { origin, cookie, authorization, pragma } = request.headers;
  return {
    origin: origin ?? null,
    cookie: cookie ?? null,
    authorization: authorization ?? null,
    cacheControl: request.headers['cache-control'] ?? null,
    pragma: pragma ?? null,
    lastEventId: request.headers['last-event-id'] ?? null,
    // Headers a page added of its own, beyond what the browser always sends.
    names: Object.keys(request.headers).sort(),
  };
}

/**
 * The state of one channel: the snapshot, the open streams and how to misbehave.
 * Every method takes at most one plain JSON argument, so the control server can call it too.
 */
export class Channel {
  constructor({ record = null, retryMs = null, sendOnConnect = true } = {}) {
    this.record = record;
    this.retryMs = retryMs;
    this.sendOnConnect = sendOnConnect;
    this.plan = [];
    this.refusal = null;
    this.streams = new Set();
    this.entries = new Map();
    this.held = new Map();
    this.nextRequestId = 1;
    this.log = { snapshots: [], streams: [] };
  }

  /** Replaces the snapshot; revisions never go back unless `allowOlder` is set. */
  setSnapshot({ record, allowOlder = false }) {
    const current = revisionOf(this.record);
    const next = revisionOf(record);
    if (!allowOlder && current !== null && next !== null && next < current) {
      throw new OlderRevisionError(`revision ${next} is older than ${current}`);
    }
    this.record = record;
  }

  /** Replaces the snapshot and sends the record to every open stream. */
  publish({ record, allowOlder = false }) {
    this.setSnapshot({ record, allowOlder });
    this.sendEvents({ events: [{ event: 'announcement', data: JSON.stringify(record) }] });
  }

  /**
   * Sends raw events to every open stream: `event` null for unnamed ones, `data` as given.
   * With `spreadMs` they go out in small batches spread over that time.
   */
  async sendEvents({ events, spreadMs = 0 }) {
    const blocks = events.map(({ event = 'announcement', data }) => formatEvent(event, data));
    const batches = spreadMs > 0 ? Math.max(1, Math.floor(spreadMs / 10)) : 1;
    const perBatch = Math.ceil(blocks.length / batches);
    for (let start = 0; start < blocks.length; start += perBatch) {
      if (start > 0) await new Promise((resolve) => setTimeout(resolve, 10));
      const text = blocks.slice(start, start + perBatch).join('');
      for (const response of this.streams) response.write(text);
    }
  }

  /**
   * Queues how the next snapshot requests are answered, one entry per request:
   * `{ kind: 'record', record?, status?, delayMs? }` the current or given record as JSON;
   * `{ kind: 'raw', body, status?, contentType?, delayMs? }` any body;
   * `{ kind: 'slow', body, chunkBytes, intervalMs }` a body dribbled out;
   * `{ kind: 'endless', head, chunk, intervalMs }` a body that never ends;
   * `{ kind: 'flood', head, chunk, bytesPerSecond, totalBytes?, tail? }` a body sent at a rate,
   *   endless without `totalBytes`;
   * `{ kind: 'hold' }` no answer until `release`.
   */
  planSnapshots({ answers }) {
    this.plan.push(...answers);
  }

  /** Answers a held snapshot request (by id, or every held one) the given way. */
  release({ id = null, answer = { kind: 'record' } } = {}) {
    const ids = id === null ? [...this.held.keys()] : [id];
    for (const heldId of ids) {
      const held = this.held.get(heldId);
      if (held === undefined) continue;
      this.held.delete(heldId);
      this.answerSnapshot(held, answer);
    }
  }

  /** Refuses the next stream requests with another status or content type; null accepts again. */
  refuseStreams({ refusal }) {
    this.refusal = refusal;
  }

  /** Cuts every open stream: `destroy` breaks the connection, `end` finishes the answer. */
  dropStreams({ mode = 'destroy' } = {}) {
    for (const response of this.streams) {
      if (mode === 'end') response.end();
      else response.destroy();
    }
    this.streams.clear();
  }

  /**
   * Sends to every open stream `head`, then `chunk` again and again at about `bytesPerSecond`,
   * until `totalBytes` are out (then `tail`) or, without it, until the stream closes.
   */
  floodStreams(flooding) {
    for (const response of this.streams) flood(response, this.entries.get(response), flooding);
  }

  stats() {
    return {
      snapshots: this.log.snapshots.map(({ id, outcome, headers, sentBytes }) => ({
        id,
        outcome,
        headers,
        sentBytes,
      })),
      streams: this.log.streams.map(({ outcome, headers, sentBytes }) => ({
        outcome,
        headers,
        sentBytes,
      })),
      openStreams: this.streams.size,
      held: [...this.held.keys()],
      record: this.record,
    };
  }

  close() {
    for (const held of this.held.values()) held.response.destroy();
    this.held.clear();
    this.dropStreams();
  }

  handleSnapshot(request, response, cors) {
    const entry = { id: this.nextRequestId++, outcome: 'open', headers: headersOf(request) };
    this.log.snapshots.push(entry);
    const held = { entry, response, cors };
    response.on('close', () => {
      this.held.delete(entry.id);
      if (!response.writableFinished) entry.outcome = 'aborted';
    });
    const answer = this.plan.shift() ?? { kind: 'record' };
    if (answer.kind === 'hold') {
      entry.outcome = 'held';
      this.held.set(entry.id, held);
      return;
    }
    this.answerSnapshot(held, answer);
  }

  answerSnapshot({ entry, response, cors }, answer) {
    if (response.destroyed) return;
    entry.outcome = 'answering';
    const send = () => {
      if (response.destroyed) return;
      response.on('finish', () => (entry.outcome = 'answered'));
      const json = { 'Content-Type': 'application/json; charset=utf-8', ...cors };
      switch (answer.kind) {
        case 'record': {
          const record = answer.record ?? this.record;
          if (record === null) {
            response.writeHead(404, json).end('{"error":"no announcement"}');
          } else {
            response.writeHead(answer.status ?? 200, json).end(JSON.stringify(record));
          }
          return;
        }
        case 'raw':
          response
            .writeHead(answer.status ?? 200, {
              ...json,
              'Content-Type': answer.contentType ?? json['Content-Type'],
            })
            .end(answer.body);
          return;
        case 'slow':
        case 'endless':
          this.dribble(response, json, answer);
          return;
        case 'flood':
          response.writeHead(200, json);
          flood(response, entry, answer);
          return;
        default:
          response.writeHead(500, json).end(`{"error":"unknown answer ${answer.kind}"}`);
      }
    };
    if (answer.delayMs > 0) setTimeout(send, answer.delayMs);
    else send();
  }

  dribble(response, headers, answer) {
    const { kind, body = '', head = '', chunk = ' ', chunkBytes = 1, intervalMs = 50 } = answer;
    response.writeHead(200, headers);
    response.write(kind === 'endless' ? head : '');
    let offset = 0;
    const timer = setInterval(() => {
      if (kind === 'endless') {
        response.write(chunk);
        return;
      }
      response.write(body.slice(offset, offset + chunkBytes));
      offset += chunkBytes;
      if (offset >= body.length) {
        clearInterval(timer);
        response.end();
      }
    }, intervalMs);
    response.on('close', () => clearInterval(timer));
  }

  handleStream(request, response, cors) {
    const entry = { outcome: 'open', headers: headersOf(request) };
    this.log.streams.push(entry);
    if (this.refusal !== null) {
      entry.outcome = 'refused';
      const { status = 200, contentType = 'text/event-stream' } = this.refusal;
      response.writeHead(status, { 'Content-Type': contentType, ...cors });
      const event = formatEvent('announcement', JSON.stringify(this.record));
      response.end(status === 204 ? undefined : event);
      return;
    }
    response.writeHead(200, {
      'Content-Type': 'text/event-stream; charset=utf-8',
      'Cache-Control': 'no-store',
      ...cors,
    });
    response.flushHeaders();
    if (this.retryMs !== null) response.write(`retry: ${this.retryMs}\n\n`);
    if (this.sendOnConnect && this.record !== null) {
      response.write(formatEvent('announcement', JSON.stringify(this.record)));
    }
    this.streams.add(response);
    this.entries.set(response, entry);
    response.on('close', () => {
      this.streams.delete(response);
      this.entries.delete(response);
      entry.outcome = 'closed';
    });
  }
}

/**
 * Starts the service on 127.0.0.1. Requests from an origin that has a channel of its own go to
 * that channel, all others to the default one. Only origins in `allowedOrigins` or with a
 * channel get a CORS answer, and never with credentials.
 */
export function startAnnouncementService({ port = 0, allowedOrigins = [], channel = {} } = {}) {
  const defaultChannel = new Channel(channel);
  const channels = new Map();
  const allowed = new Set(allowedOrigins);

  const server = createServer((request, response) => {
    const origin = request.headers.origin;
    const cors =
      origin !== undefined && (allowed.has(origin) || channels.has(origin))
        ? { 'Access-Control-Allow-Origin': origin, Vary: 'Origin' }
        : { Vary: 'Origin' };
    const target = (origin !== undefined && channels.get(origin)) || defaultChannel;
    const { pathname } = new URL(request.url ?? '/', 'http://127.0.0.1');
    if (request.method !== 'GET') {
      response.writeHead(405, { Allow: 'GET', ...cors }).end();
    } else if (pathname === snapshotPath) {
      target.handleSnapshot(request, response, cors);
    } else if (pathname === eventsPath) {
      target.handleStream(request, response, cors);
    } else {
      response.writeHead(404, cors).end();
    }
  });

  const service = {
    server,
    url: '',
    defaultChannel,
    /** The channel of an origin, made on first use; its origin is then allowed. */
    channel(origin, options) {
      let found = channels.get(origin);
      if (found === undefined) {
        found = new Channel(options);
        channels.set(origin, found);
      }
      return found;
    },
    removeChannel(origin) {
      channels.get(origin)?.close();
      channels.delete(origin);
    },
    close() {
      defaultChannel.close();
      for (const found of channels.values()) found.close();
      return new Promise((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections();
      });
    },
  };

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      service.url = `http://127.0.0.1:${server.address().port}`;
      resolve(service);
    });
  });
}
