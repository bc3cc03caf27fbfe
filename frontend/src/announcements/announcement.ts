import { isObjectValue } from '../drafts/storage';

export { isObjectValue };

/** What the banner shows. */
export interface Announcement {
  text: string;
  href: string;
  revision: number;
  updatedAt: string;
}

/** The record the service sends and local storage holds, keys in this order. */
export interface CachedAnnouncement {
  text: string;
  href: string;
  enabled: boolean;
  revision: number;
  updatedAt?: string;
}

export type AnnouncementCheck =
  | {
      valid: true;
      /** Null for a disabled record: no banner. */
      announcement: Announcement | null;
      revision: number;
      cacheValue: CachedAnnouncement;
    }
  | { valid: false; announcement: null };

const maxTextUnits = 240;
// The banner shows the address as the link's caption; laying out and painting a scrolling caption
// of a hundred thousand characters blocks the page for about a second, one of a million for
// minutes. No address worth following is this long.
const maxHrefUnits = 4096;

// The blanks trimmed off both ends of a text or an address, by UTF-16 code unit.
function isBlank(unit: number): boolean {
  return (
    (unit >= 0x09 && unit <= 0x0d) ||
    unit === 0x20 ||
    unit === 0xa0 ||
    unit === 0x1680 ||
    (unit >= 0x2000 && unit <= 0x200a) ||
    unit === 0x2028 ||
    unit === 0x2029 ||
    unit === 0x202f ||
    unit === 0x205f ||
    unit === 0x3000 ||
    unit === 0xfeff
  );
}

/** The value without the listed blanks at either end, found in one pass from each end. */
export function trimBlanks(value: string): string {
  let start = 0;
  let end = value.length;
  while (start < end && isBlank(value.charCodeAt(start))) {
    start += 1;
  }
  while (end > start && isBlank(value.charCodeAt(end - 1))) {
    end -= 1;
  }
  return value.slice(start, end);
}

function trimmedString(value: unknown): string {
  return typeof value === 'string' ? trimBlanks(value) : '';
}

/** True when the string parses, without a base, as an absolute http or https URL. */
export function isHttpUrl(value: string): boolean {
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return false;
  }
  return url.protocol === 'http:' || url.protocol === 'https:';
}

const invalid: AnnouncementCheck = { valid: false, announcement: null };

/** Validates one payload and cleans it into the record to show and the record to store. */
export function checkAnnouncement(payload: unknown): AnnouncementCheck {
  if (!isObjectValue(payload)) {
    return invalid;
  }
  const fields = payload as Record<string, unknown>;
  const text = trimmedString(fields.text);
  const href = trimmedString(fields.href);
  const enabled = fields.enabled === true;
  const revision = Number.isSafeInteger(fields.revision) ? (fields.revision as number) : -1;
  const updatedAt = typeof fields.updatedAt === 'string' ? fields.updatedAt : '';
  if (revision < 0 || typeof fields.enabled !== 'boolean') {
    return invalid;
  }
  if (!enabled) {
    return {
      valid: true,
      announcement: null,
      revision,
      cacheValue: { text, href, enabled: false, revision, updatedAt },
    };
  }
  if (text === '' || text.length > maxTextUnits || href.length > maxHrefUnits || !isHttpUrl(href)) {
    return invalid;
  }
  return {
    valid: true,
    announcement: { text, href, revision, updatedAt },
    revision,
    cacheValue: { text, href, enabled: true, revision, updatedAt },
  };
}
