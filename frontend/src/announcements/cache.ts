import { readStoredJson, writeStoredValue } from '../drafts/storage';
import { checkAnnouncement, type AnnouncementCheck, type CachedAnnouncement } from './announcement';

export const announcementCacheKey = 'vantorel.announcement.v1';

/** The check of the stored record, or null when nothing readable is stored. */
export function readCachedAnnouncement(): AnnouncementCheck | null {
  const stored = readStoredJson(announcementCacheKey);
  return stored === undefined ? null : checkAnnouncement(stored);
}

/** Stores the record as the last one applied; a refused write is dropped. */
export function writeCachedAnnouncement(record: CachedAnnouncement): void {
  writeStoredValue(announcementCacheKey, record);
}
