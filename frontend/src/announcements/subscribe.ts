import { checkAnnouncement, isHttpUrl, trimBlanks, type Announcement } from './announcement';
import { readCachedAnnouncement, writeCachedAnnouncement } from './cache';
import { openEventStream } from './event-stream';

export const announcementPath = '/api/v1/announcement';
export const announcementEventsPath = '/api/v1/announcement/events';
export const announcementPollIntervalMs = 60_000;

// Bounds on one snapshot answer. A record the banner can show is a few kilobytes (its text and
// link are bounded by validation), and even a disabled one sized to fill local storage stays
// below this; an answer that never ends, or a huge one, would otherwise hold the page's memory
// and freeze it while being parsed. Either bound passed counts as a failed poll.
export const maxSnapshotBytes = 16 * 1024 * 1024;
export const snapshotTimeLimitMs = 30_000;

class OversizedAnswerError extends Error {}

/** The body's text, read piece by piece; throws once it grows beyond `maxSnapshotBytes`. */
async function readBoundedText(response: Response): Promise<string> {
  if (response.body === null) return '';
  const reader = response.body.getReader();
  const pieces: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > maxSnapshotBytes) {
      void reader.cancel().catch(() => {});
      throw new OversizedAnswerError(`a snapshot of more than ${maxSnapshotBytes} bytes`);
    }
    pieces.push(value);
  }
  const bytes = new Uint8Array(size);
  let offset = 0;
  for (const piece of pieces) {
    bytes.set(piece, offset);
    offset += piece.byteLength;
  }
  // Decoded as a JSON body is: UTF-8, a leading byte-order mark dropped, bad bytes replaced.
  return new TextDecoder().decode(bytes);
}

export interface AnnouncementSubscription {
  apiBase: string;
  onChange: (announcement: Announcement | null) => void;
  pollIntervalMs?: number;
}

/**
 * Follows the announcement service: the stored copy first, then one snapshot request at once, on
 * every interval tick, on "online" and whenever the page becomes visible, plus one event stream.
 * Gives back the clean-up; after it nothing reaches storage or `onChange`.
 */
export function subscribeAnnouncements({
  apiBase,
  onChange,
  pollIntervalMs = announcementPollIntervalMs,
}: AnnouncementSubscription): () => void {
  const base = trimBlanks(apiBase).replace(/\/+$/, '');
  // An address no request can reach switches the feed off like an empty one.
  if (base === '' || !isHttpUrl(base)) {
    return () => {};
  }

  let disposed = false;
  let lastAppliedRevision = -1;
  let currentRequest: AbortController | null = null;

  function applyAnnouncementPayload(payload: unknown): void {
    const check = checkAnnouncement(payload);
    if (!check.valid || check.revision < lastAppliedRevision || disposed) {
      return;
    }
    lastAppliedRevision = check.revision;
    writeCachedAnnouncement(check.cacheValue);
    onChange(check.announcement);
  }

  async function pollAnnouncement(): Promise<void> {
    currentRequest?.abort();
    const controller = new AbortController();
    currentRequest = controller;
    const timeLimit = window.setTimeout(() => controller.abort(), snapshotTimeLimitMs);
    try {
      const response = await fetch(base + announcementPath, {
        cache: 'no-store',
        signal: controller.signal,
      });
      if (!response.ok) {
        return;
      }
      const payload: unknown = JSON.parse(await readBoundedText(response));
      // A body finished just before a newer request started must not win over it.
      if (!controller.signal.aborted) {
        applyAnnouncementPayload(payload);
      }
    } catch {
      // Network, CORS, abort, size and JSON failures are swallowed: the banner keeps what it shows.
    } finally {
      window.clearTimeout(timeLimit);
    }
  }

  const stored = readCachedAnnouncement();
  if (stored?.valid) {
    lastAppliedRevision = stored.revision;
    onChange(stored.announcement);
  }

  void pollAnnouncement();

  const closeEvents = openEventStream(base + announcementEventsPath, {
    onEvent: (type, data) => {
      if (type !== 'announcement') return;
      let payload: unknown;
      try {
        payload = JSON.parse(data);
      } catch {
        // An event whose data is not JSON is ignored; the stream stays open.
        return;
      }
      applyAnnouncementPayload(payload);
    },
  });

  const timer = window.setInterval(() => void pollAnnouncement(), pollIntervalMs);
  const pollWhenOnline = () => void pollAnnouncement();
  const pollWhenVisible = () => {
    if (document.visibilityState === 'visible') {
      void pollAnnouncement();
    }
  };
  window.addEventListener('online', pollWhenOnline);
  document.addEventListener('visibilitychange', pollWhenVisible);

  return () => {
    disposed = true;
    currentRequest?.abort();
    closeEvents();
    window.clearInterval(timer);
    window.removeEventListener('online', pollWhenOnline);
    document.removeEventListener('visibilitychange', pollWhenVisible);
  };
}
