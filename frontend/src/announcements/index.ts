export {
  checkAnnouncement,
  isHttpUrl,
  isObjectValue,
  type Announcement,
  type AnnouncementCheck,
  type CachedAnnouncement,
} from './announcement';
export { AnnouncementBanner } from './AnnouncementBanner';
export { announcementCacheKey, readCachedAnnouncement, writeCachedAnnouncement } from './cache';
export { announcementApiBase, defaultAnnouncement } from './defaults';
export { subscribeAnnouncements } from './subscribe';
