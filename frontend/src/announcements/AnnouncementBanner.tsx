import type { Announcement } from './announcement';

/** The scrolling strip; new content replaces the text and link in place, so the scroll goes on. */
export function AnnouncementBanner({ announcement }: { announcement: Announcement }) {
  return (
    <div className="announcement" role="region" aria-label="公告">
      <div className="announcement-content">
        <span className="announcement-track">
          {announcement.text}
          <a
            className="announcement-url"
            href={announcement.href}
            target="_blank"
            rel="noreferrer noopener"
          >
            {announcement.href}
          </a>
        </span>
      </div>
    </div>
  );
}
