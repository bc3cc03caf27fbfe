// A stored draft may hold any JSON value under a key. The script's own conversions call an
// object's toString and valueOf members, which a stored object can replace with plain data and so
// make throw; these rules give the same results for every other value and never throw.

function scalarText(value: unknown): string {
  if (value === null || value === undefined) {
    return '';
  }
  return typeof value === 'object' ? '[object Object]' : String(value);
}

/** The text of a list, elements joined by commas, nested lists likewise, at any depth. */
function listText(list: readonly unknown[]): string {
  const parts: string[] = [];
  const open: { list: readonly unknown[]; next: number }[] = [{ list, next: 0 }];
  while (open.length > 0) {
    const frame = open[open.length - 1];
    if (frame.next === frame.list.length) {
      open.pop();
      continue;
    }
    const element = frame.list[frame.next];
    if (frame.next > 0) {
      parts.push(',');
    }
    frame.next += 1;
    if (Array.isArray(element)) {
      open.push({ list: element as readonly unknown[], next: 0 });
    } else {
      parts.push(scalarText(element));
    }
  }
  return parts.join('');
}

/**
 * The number a draft value stands for: a text as the script's Number reads it, a number as it is,
 * null and false 0, true 1, a list as the text of its elements, and NaN for a missing key or any
 * other object.
 */
export function draftValueToNumber(value: unknown): number {
  switch (typeof value) {
    case 'string':
      return Number(value);
    case 'number':
      return value;
    case 'boolean':
      return value ? 1 : 0;
    case 'object':
      if (value === null) {
        return 0;
      }
      return Array.isArray(value) ? Number(listText(value as readonly unknown[])) : NaN;
    default:
      return NaN;
  }
}

/**
 * The text an input shows for a draft value, or undefined for a missing key. An object other than
 * a list gives the empty text, as no number input can hold it.
 */
export function draftValueToText(value: unknown): string | undefined {
  if (value === undefined || typeof value === 'string') {
    return value;
  }
  if (Array.isArray(value)) {
    return listText(value as readonly unknown[]);
  }
  return typeof value === 'object' ? '' : scalarText(value);
}
