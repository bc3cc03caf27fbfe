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

// The blanks trimmed off both ends of a text or an address.
const blank = '\\t-\\r \\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000\\ufeff';
const outerBlanks = new RegExp(`^[${blank}]+|[${blank}]+$`, 'gu');

export function trimBlanks(value: string): string {
  return value.replace(outerBlanks, '');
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
  if (text === '' || text.length > maxTextUnits || !isHttpUrl(href)) {
    return invalid;
  }
  return {
    valid: true,
    announcement: { text, href, revision, updatedAt },
    revision,
    cacheValue: { text, href, enabled: true, revision, updatedAt },
  };
}
