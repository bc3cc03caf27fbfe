import { readStoredJson, writeStoredValue } from '../drafts/storage';
import { checkAnnouncement, type AnnouncementCheck, type CachedAnnouncement } from './announcement';

export const announcementCacheKey = 'vantorel.announcement.v1';

// The copy shares the origin's storage quota with the drafts: a service's record of megabytes
// stored whole would leave the drafts no room to grow, and typed texts would be lost at the next
// start. The texts of an ordinary record stay far below this many UTF-16 units.
const maxStoredUnits = 16 * 1024;

/**
 * The copy to store: the record itself while it is small; else only what a restart needs, that is
 * the revision, whether the banner shows and what it shows. A disabled record shows nothing, and
 * `updatedAt` is never shown; what an enabled record shows is bounded by its validation.
 */
function storedCopyOf(record: CachedAnnouncement): CachedAnnouncement {
  const { text, href, updatedAt = '' } = record;
  if (text.length + href.length + updatedAt.length <= maxStoredUnits) {
    return record;
  }
  return record.enabled
    ? { ...record, updatedAt: '' }
    : { text: '', href: '', enabled: false, revision: record.revision, updatedAt: '' };
}

/** The check of the stored record, or null when nothing readable is stored. */
export function readCachedAnnouncement(): AnnouncementCheck | null {
  const stored = readStoredJson(announcementCacheKey);
  return stored === undefined ? null : checkAnnouncement(stored);
}

/** Stores the record, or its small copy, as the last one applied; a refused write is dropped. */
export function writeCachedAnnouncement(record: CachedAnnouncement): void {
  writeStoredValue(announcementCacheKey, storedCopyOf(record));
}
