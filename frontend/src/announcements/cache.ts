import { readStoredJson, writeStoredValue } from '../drafts/storage';
import { checkAnnouncement, type AnnouncementCheck, type CachedAnnouncement } from './announcement';

export const announcementCacheKey = 'vantorel.announcement.v1';

// The copy shares the origin's storage quota with the drafts: a service's record of megabytes
// stored whole would leave the drafts no room to grow, and typed texts would be lost at the next
// start. An ordinary record stays far below this size.
const maxStoredUnits = 16 * 1024;

const storedSize = (record: CachedAnnouncement) => JSON.stringify(record).length;

/**
 * The copy to store: the record itself while it is small; else only what a restart needs, that is
 * the revision, whether the banner shows and what it shows. A disabled record shows nothing and
 * `updatedAt` is never shown. An enabled record too large even then is kept as a disabled one of
 * its revision: the next start shows no banner until the service sends the record again.
 */
function storedCopyOf(record: CachedAnnouncement): CachedAnnouncement {
  if (storedSize(record) <= maxStoredUnits) {
    return record;
  }
  const { revision } = record;
  const bare: CachedAnnouncement = { text: '', href: '', enabled: false, revision, updatedAt: '' };
  if (!record.enabled) {
    return bare;
  }
  const shown: CachedAnnouncement = { ...record, updatedAt: '' };
  return storedSize(shown) <= maxStoredUnits ? shown : bare;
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
