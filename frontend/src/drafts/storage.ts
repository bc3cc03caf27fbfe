// Local storage as the page uses it: every failure (no storage, access refused, quota, bad JSON)
// is swallowed here, so callers only ever see a value or nothing.

/** True for an object or a list; false for null, strings, numbers, booleans and absent values. */
export function isObjectValue(value: unknown): value is object {
  return typeof value === 'object' && value !== null;
}

/** The parsed JSON stored under the key, or undefined when there is none or it cannot be read. */
export function readStoredJson(storageKey: string): unknown {
  try {
    const text = window.localStorage.getItem(storageKey);
    if (text === null || text === '') {
      return undefined;
    }
    return JSON.parse(text) as unknown;
  } catch {
    // Unreachable storage and text that is not JSON both count as nothing stored.
    return undefined;
  }
}

/**
 * The stored value when it is a JSON object or array, whatever its members; else null. A value
 * nested too deep to be written back counts as nothing stored: kept, every later save would fail.
 */
export function readStoredObject(storageKey: string): object | null {
  const value = readStoredJson(storageKey);
  if (!isObjectValue(value)) {
    return null;
  }
  try {
    JSON.stringify(value);
  } catch {
    // Parsing reaches deeper than serialising does.
    return null;
  }
  return value;
}

/** Stores the value's compact JSON text under the key. */
export function writeStoredValue(storageKey: string, storedValue: unknown): void {
  try {
    window.localStorage.setItem(storageKey, JSON.stringify(storedValue));
  } catch {
    // A full or refused storage loses this write only; the next change writes everything again.
  }
}
