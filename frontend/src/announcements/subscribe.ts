import { checkAnnouncement, isHttpUrl, trimBlanks, type Announcement } from './announcement';
import { readCachedAnnouncement, writeCachedAnnouncement } from './cache';

export const announcementPath = '/api/v1/announcement';
export const announcementEventsPath = '/api/v1/announcement/events';
export const announcementPollIntervalMs = 60_000;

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
  // An address no request can reach switches the feed off like an empty one; the event stream's
  // constructor would throw on some of them.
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
    try {
      const response = await fetch(base + announcementPath, {
        cache: 'no-store',
        signal: controller.signal,
      });
      if (!response.ok) {
        return;
      }
      const payload: unknown = await response.json();
      // A body finished just before a newer request started must not win over it.
      if (!controller.signal.aborted) {
        applyAnnouncementPayload(payload);
      }
    } catch {
      // Network, CORS, abort and JSON failures are swallowed: the banner keeps what it shows.
    }
  }

  const stored = readCachedAnnouncement();
  if (stored?.valid) {
    lastAppliedRevision = stored.revision;
    onChange(stored.announcement);
  }

  void pollAnnouncement();

  const events = new EventSource(base + announcementEventsPath);
  events.addEventListener('announcement', (event: MessageEvent<string>) => {
    let payload: unknown;
    try {
      payload = JSON.parse(event.data);
    } catch {
      // An event whose data is not JSON is ignored; the stream stays open.
      return;
    }
    applyAnnouncementPayload(payload);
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
    events.close();
    window.clearInterval(timer);
    window.removeEventListener('online', pollWhenOnline);
    document.removeEventListener('visibilitychange', pollWhenVisible);
  };
}
