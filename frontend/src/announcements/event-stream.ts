// A server-sent event stream read with fetch, parsed and reconnected the way the HTML Standard's
// EventSource does, but with a bound on what one event may hold. The browser's own EventSource
// buffers an event that never ends until the page runs out of memory, and offers no way to stop it.

/** The most UTF-16 units one event's data and its unfinished line may hold together. */
export const maxEventUnits = 16 * 1024 * 1024;

/** The reconnection delay until the service sets another with the retry field. */
export const defaultReconnectDelayMs = 3000;

/**
 * The longest delay a timer holds: setTimeout takes a signed 32-bit count of milliseconds and runs
 * a longer one at once. A service that asks for more gets this, about 24.8 days.
 */
export const maxReconnectDelayMs = 2 ** 31 - 1;

export interface EventStreamOptions {
  onEvent: (type: string, data: string) => void;
  maxUnits?: number;
}

const lineFeed = 0x0a;
const carriageReturn = 0x0d;

/** Raised when an event outgrows the bound; the stream then closes for good. */
class OversizedEventError extends Error {}

/**
 * The line parser of one connection: feed it decoded text in pieces, as it arrives. Events reach
 * `onEvent` as they complete; an event still open when the connection ends is dropped.
 */
export class EventStreamParser {
  private line = '';
  private afterCarriageReturn = false;
  private data = '';
  private eventType = '';
  reconnectDelayMs: number;

  constructor(
    private readonly onEvent: (type: string, data: string) => void,
    private readonly maxUnits: number = maxEventUnits,
    reconnectDelayMs: number = defaultReconnectDelayMs,
  ) {
    this.reconnectDelayMs = reconnectDelayMs;
  }

  /** Parses the next piece of text; throws once the current event holds more than the bound. */
  push(text: string): void {
    let start = 0;
    for (let index = 0; index < text.length; index += 1) {
      const unit = text.charCodeAt(index);
      if (unit !== lineFeed && unit !== carriageReturn) continue;
      if (unit === lineFeed && index === start && this.afterCarriageReturn) {
        // The second half of a CRLF pair, possibly split across two pieces.
        this.afterCarriageReturn = false;
        start = index + 1;
        continue;
      }
      this.line += text.slice(start, index);
      const line = this.line;
      this.line = '';
      this.afterCarriageReturn = unit === carriageReturn;
      start = index + 1;
      this.processLine(line);
    }
    if (start < text.length) {
      this.line += text.slice(start);
      this.afterCarriageReturn = false;
    }
    this.checkSize();
  }

  private checkSize(): void {
    if (this.line.length + this.data.length > this.maxUnits) {
      throw new OversizedEventError(`an event of more than ${this.maxUnits} units`);
    }
  }

  private processLine(line: string): void {
    if (line === '') {
      this.dispatch();
      return;
    }
    if (line.startsWith(':')) return;
    const colon = line.indexOf(':');
    const field = colon < 0 ? line : line.slice(0, colon);
    let value = colon < 0 ? '' : line.slice(colon + 1);
    if (value.startsWith(' ')) value = value.slice(1);
    switch (field) {
      case 'event':
        this.eventType = value;
        break;
      case 'data':
        this.data += value + '\n';
        this.checkSize();
        break;
      case 'retry':
        if (/^[0-9]+$/.test(value)) {
          this.reconnectDelayMs = Math.min(Number(value), maxReconnectDelayMs);
        }
        break;
      // "id" is parsed by the standard only to be sent back on reconnection; that header would
      // make every reconnection a CORS preflight, so ids go unused here, as the feed reads none.
      default:
        break;
    }
  }

  private dispatch(): void {
    const { data, eventType } = this;
    this.data = '';
    this.eventType = '';
    if (data === '') return;
    this.onEvent(eventType === '' ? 'message' : eventType, data.slice(0, -1));
  }
}

function isEventStream(response: Response): boolean {
  const contentType = response.headers.get('Content-Type') ?? '';
  return contentType.split(';')[0].trim().toLowerCase() === 'text/event-stream';
}

/**
 * Opens the stream at the address and keeps it open: after a network failure or the end of an
 * answer it reconnects after the reconnection delay. An answer other than status 200 with the
 * event-stream type, or an event beyond the bound, closes it for good. Gives back the close.
 */
export function openEventStream(url: string, { onEvent, maxUnits = maxEventUnits }: EventStreamOptions) {
  const controller = new AbortController();
  let reconnectDelayMs = defaultReconnectDelayMs;
  let reconnectTimer: number | undefined;

  async function connect(): Promise<void> {
    const parser = new EventStreamParser(
      (type, data) => {
        if (!controller.signal.aborted) onEvent(type, data);
      },
      maxUnits,
      reconnectDelayMs,
    );
    let reconnect = true;
    try {
      const response = await fetch(url, {
        cache: 'no-store',
        headers: { Accept: 'text/event-stream' },
        signal: controller.signal,
      });
      if (response.status !== 200 || !isEventStream(response) || response.body === null) {
        reconnect = false;
        void response.body?.cancel().catch(() => {});
        return;
      }
      const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
      try {
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          parser.push(value);
        }
      } catch (error) {
        if (error instanceof OversizedEventError) {
          reconnect = false;
          void reader.cancel().catch(() => {});
        }
        throw error;
      }
    } catch {
      // A network failure or a cut-off answer reconnects; a closed stream and an oversized event
      // do not. Either way the failure itself is swallowed.
    } finally {
      reconnectDelayMs = parser.reconnectDelayMs;
      if (reconnect && !controller.signal.aborted) {
        reconnectTimer = window.setTimeout(() => void connect(), reconnectDelayMs);
      }
    }
  }

  void connect();
  return () => {
    controller.abort();
    window.clearTimeout(reconnectTimer);
  };
}
