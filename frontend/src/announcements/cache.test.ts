import { afterEach, describe, expect, it, vi } from 'vitest';

import { announcementCacheKey, readCachedAnnouncement, writeCachedAnnouncement } from './cache';

const record = { text: '公告', href: 'https://example.com/', enabled: true, revision: 2, updatedAt: '' };

afterEach(() => {
  vi.restoreAllMocks();
});

describe('the stored announcement', () => {
  it('reads back what was written, checked', () => {
    writeCachedAnnouncement(record);
    expect(window.localStorage.getItem(announcementCacheKey)).toBe(JSON.stringify(record));
    expect(readCachedAnnouncement()).toEqual({
      valid: true,
      announcement: { text: '公告', href: 'https://example.com/', revision: 2, updatedAt: '' },
      revision: 2,
      cacheValue: record,
    });
  });

  // The copy shares the storage quota with the drafts, so an oversized record keeps only what a
  // restart needs: its revision, whether it shows, and what it shows.
  const long = 'x'.repeat(20_000);
  const bare = { text: '', href: '', enabled: false, revision: 2, updatedAt: '' };
  it.each([
    ['a record of ordinary size, as it is', record, record],
    ['a disabled record of ordinary size, as it is', { ...record, enabled: false, href: 'nope' }, { ...record, enabled: false, href: 'nope' }],
    ['a disabled record with a long text, without its texts', { ...record, enabled: false, text: long }, bare],
    ['a disabled record with a long href, without its texts', { ...record, enabled: false, href: long }, bare],
    ['an enabled record with a long updatedAt, without it', { ...record, updatedAt: long }, record],
  ])('stores %s', (_name, written, stored) => {
    writeCachedAnnouncement(written);
    expect(window.localStorage.getItem(announcementCacheKey)).toBe(JSON.stringify(stored));
    expect(readCachedAnnouncement()).toMatchObject({ valid: true, revision: 2 });
  });

  it.each([
    ['nothing stored', null],
    ['an empty string', ''],
    ['text that is not JSON', '{"text":'],
  ])('gives null for %s and leaves storage alone', (_name, stored) => {
    if (stored !== null) window.localStorage.setItem(announcementCacheKey, stored);
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    const removeItem = vi.spyOn(Storage.prototype, 'removeItem');
    expect(readCachedAnnouncement()).toBeNull();
    expect(window.localStorage.getItem(announcementCacheKey)).toBe(stored);
    expect(setItem).not.toHaveBeenCalled();
    expect(removeItem).not.toHaveBeenCalled();
  });

  it.each(['null', '[]', '42', '"text"', '{}', JSON.stringify({ ...record, revision: -1 })])(
    'gives an invalid check for the junk %s and keeps it stored',
    (stored) => {
      window.localStorage.setItem(announcementCacheKey, stored);
      expect(readCachedAnnouncement()).toEqual({ valid: false, announcement: null });
      expect(window.localStorage.getItem(announcementCacheKey)).toBe(stored);
    },
  );

  it('gives null when storage refuses to be read', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(readCachedAnnouncement()).toBeNull();
  });

  it('gives null when there is no storage at all', () => {
    vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(readCachedAnnouncement()).toBeNull();
    expect(() => writeCachedAnnouncement(record)).not.toThrow();
  });

  it('drops a write that storage refuses', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => writeCachedAnnouncement(record)).not.toThrow();
  });
});
