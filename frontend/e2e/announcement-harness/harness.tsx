// A bare page that mounts the banner with its feed the way the calculator page does, and lets a
// browser test unmount it, which the real page never does.
import { useEffect, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';

import { AnnouncementBanner } from '../../src/announcements/AnnouncementBanner';
import type { Announcement } from '../../src/announcements/announcement';
import { defaultAnnouncement } from '../../src/announcements/defaults';
import { subscribeAnnouncements } from '../../src/announcements/subscribe';

export interface FeedHarness {
  /** Every value the feed handed to `onChange`, in order. */
  changes: (Announcement | null)[];
  mount: (apiBase: string) => void;
  unmount: () => void;
}

/** What the page reports of itself while a test floods it. */
export interface PageProbe {
  /** The longest gap between two ticks of a 50 ms timer so far. */
  longestPauseMs: number;
  ticks: number;
  /** The banner's text and link, or null without a banner. */
  banner: string | null;
}

declare global {
  interface Window {
    feedHarness: FeedHarness;
    /** Set by a browser test that wants the probe's reports. */
    reportProbe?: (probe: string) => void;
  }
}

const changes: (Announcement | null)[] = [];

function FeedRoot({ apiBase }: { apiBase: string }) {
  const [announcement, setAnnouncement] = useState<Announcement | null>(defaultAnnouncement);
  useEffect(
    () =>
      subscribeAnnouncements({
        apiBase,
        onChange: (next) => {
          changes.push(next);
          setAnnouncement(next);
        },
      }),
    [apiBase],
  );
  return (
    <div className="app-shell">
      {announcement !== null && <AnnouncementBanner announcement={announcement} />}
    </div>
  );
}

let root: Root | null = null;

/**
 * Ticks a 50 ms timer and reports every 250 ms, as the document's title (which a bare web view
 * hands to its program) and to `reportProbe` when a test has put one there.
 */
function startProbe(): void {
  const probe: PageProbe = { longestPauseMs: 0, ticks: 0, banner: null };
  let last = performance.now();
  window.setInterval(() => {
    const now = performance.now();
    probe.longestPauseMs = Math.max(probe.longestPauseMs, Math.round(now - last));
    probe.ticks += 1;
    last = now;
    if (probe.ticks % 5 === 0) {
      probe.banner = document.querySelector('.announcement-track')?.textContent ?? null;
      const report = JSON.stringify(probe);
      document.title = report;
      window.reportProbe?.(report);
    }
  }, 50);
}

const probedService = new URLSearchParams(window.location.search).get('probe-service');

window.feedHarness = {
  changes,
  mount(apiBase) {
    root = createRoot(document.getElementById('root') as HTMLElement);
    root.render(<FeedRoot apiBase={apiBase} />);
  },
  unmount() {
    root?.unmount();
    root = null;
  },
};

// Opened with ?probe-service=<address>: mounts the feed at once and reports on the page.
if (probedService !== null) {
  startProbe();
  window.feedHarness.mount(probedService);
}
