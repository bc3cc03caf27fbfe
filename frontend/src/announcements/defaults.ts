import type { Announcement } from './announcement';

/** Shown by the first render, until a stored or served record replaces it. */
export const defaultAnnouncement: Announcement = {
  text: '使用说明、更新和常见问题，请访问：',
  href: 'https://www.quoravel.com/help',
  revision: 0,
  updatedAt: '',
};

// Tests and development build against a local service; the shipped page talks to this host only.
export const announcementApiBase: string =
  import.meta.env.VITE_ANNOUNCEMENT_API_BASE ?? 'https://notice.quoravel.com';
