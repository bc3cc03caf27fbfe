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

declare global {
  interface Window {
    feedHarness: FeedHarness;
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
