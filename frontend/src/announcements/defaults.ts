import type { Announcement } from './announcement';

/** Shown by the first render, until a stored or served record replaces it. */
export const defaultAnnouncement: Announcement = {
  text: '使用说明、更新和常见问题，请访问：',
  href: 'https://www.quoravel.com/help',
  revision: 0,
  updatedAt: '',
};

/** The service's host, which every release build talks to. */
export const releaseAnnouncementApiBase = 'https://notice.quoravel.com';

// Tests and development point the page at a local service; a release build ("production", the
// mode of `npm run build` and of the build the desktop program embeds) ignores the override, so a
// shell left set up for development cannot ship a local address.
export const announcementApiBase: string =
  import.meta.env.MODE === 'production'
    ? releaseAnnouncementApiBase
    : (import.meta.env.VITE_ANNOUNCEMENT_API_BASE ?? releaseAnnouncementApiBase);
