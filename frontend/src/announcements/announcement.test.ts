import { describe, expect, it } from 'vitest';

import {
  checkAnnouncement,
  isHttpUrl,
  isObjectValue,
  trimBlanks,
  type CachedAnnouncement,
} from './announcement';

const href = 'https://example.com/notice';
const record = { text: '新公告：', href, enabled: true, revision: 3, updatedAt: '2026-01-02' };
const astral = '\u{1F600}';
const blanks = '\t\n\v\f\r \u00a0\u1680\u2000\u2005\u200a\u2028\u2029\u202f\u205f\u3000\ufeff';

// Each case: the payload, then the record to store (null when the payload is invalid).
const cases: [string, unknown, CachedAnnouncement | null][] = [
  ['a complete enabled record', record, record],
  ['text of 240 UTF-16 units', { ...record, text: 'a'.repeat(240) }, { ...record, text: 'a'.repeat(240) }],
  ['text of 241 UTF-16 units', { ...record, text: 'a'.repeat(241) }, null],
  ['120 astral characters', { ...record, text: astral.repeat(120) }, { ...record, text: astral.repeat(120) }],
  ['121 astral characters', { ...record, text: astral.repeat(121) }, null],
  ['240 units once trimmed', { ...record, text: `${blanks}${'b'.repeat(240)}${blanks}` }, { ...record, text: 'b'.repeat(240) }],
  ['text and href trimmed of every listed blank', { ...record, text: `${blanks}公告${blanks}`, href: `\u3000${href}\n` }, { ...record, text: '公告' }],
  ['blanks inside the text kept', { ...record, text: ' 一\u3000二 ' }, { ...record, text: '一\u3000二' }],
  ['a long run of blanks inside the text', { ...record, enabled: false, text: ` a${' '.repeat(200_000)}b ` }, { ...record, enabled: false, text: `a${' '.repeat(200_000)}b` }],
  ['a zero-width space is not a blank', { ...record, text: '\u200b' }, { ...record, text: '\u200b' }],
  ['text of ideographic spaces only', { ...record, text: '\u3000\u3000' }, null],
  ['text of every listed blank only', { ...record, text: blanks }, null],
  ['text absent', { ...record, text: undefined }, null],
  ['text not a string', { ...record, text: 42 }, null],
  ['href empty', { ...record, href: '' }, null],
  ['href absent', { ...record, href: undefined }, null],
  ['href relative, a host without a scheme', { ...record, href: 'example.com/notice' }, null],
  ['href beginning with two slashes', { ...record, href: '//example.com/notice' }, null],
  ['href with a javascript scheme', { ...record, href: 'javascript:alert(1)' }, null],
  ['href with an ftp scheme', { ...record, href: 'ftp://example.com/' }, null],
  ['href with a data scheme', { ...record, href: 'data:text/html,<b>x</b>' }, null],
  ['href with http', { ...record, href: 'http://example.com' }, { ...record, href: 'http://example.com' }],
  ['href of 4096 UTF-16 units', { ...record, href: `${href}/${'x'.repeat(4096 - href.length - 1)}` }, { ...record, href: `${href}/${'x'.repeat(4096 - href.length - 1)}` }],
  ['href of 4097 UTF-16 units', { ...record, href: `${href}/${'x'.repeat(4096 - href.length)}` }, null],
  ['href of 4097 units before trimming', { ...record, href: ` ${href}/${'x'.repeat(4096 - href.length - 1)}` }, { ...record, href: `${href}/${'x'.repeat(4096 - href.length - 1)}` }],
  ['href with an upper-case scheme, kept as sent', { ...record, href: 'HTTPS://Example.com/A' }, { ...record, href: 'HTTPS://Example.com/A' }],
  ['enabled absent', { ...record, enabled: undefined }, null],
  ['enabled the string "true"', { ...record, enabled: 'true' }, null],
  ['enabled 1', { ...record, enabled: 1 }, null],
  ['revision absent', { ...record, revision: undefined }, null],
  ['revision a string', { ...record, revision: '3' }, null],
  ['revision a fraction', { ...record, revision: 3.5 }, null],
  ['revision negative', { ...record, revision: -1 }, null],
  ['revision 2^53', { ...record, revision: 2 ** 53 }, null],
  ['revision 2^53 - 1', { ...record, revision: 2 ** 53 - 1 }, { ...record, revision: 2 ** 53 - 1 }],
  ['revision NaN', { ...record, revision: Number.NaN }, null],
  ['revision 0', { ...record, revision: 0 }, { ...record, revision: 0 }],
  ['updatedAt absent', { ...record, updatedAt: undefined }, { ...record, updatedAt: '' }],
  ['updatedAt not a string', { ...record, updatedAt: 20260102 }, { ...record, updatedAt: '' }],
  ['updatedAt kept untrimmed', { ...record, updatedAt: ' 昨天 ' }, { ...record, updatedAt: ' 昨天 ' }],
  ['extra keys dropped', { ...record, extra: 'x', html: '<b>' }, record],
  ['keys in any order', { updatedAt: 'u', revision: 1, enabled: true, href, text: 't' }, { ...record, text: 't', revision: 1, updatedAt: 'u' }],
  ['disabled with empty text and no href', { text: '', enabled: false, revision: 4 }, { text: '', href: '', enabled: false, revision: 4, updatedAt: '' }],
  ['disabled with an overlong text and a bad href', { ...record, enabled: false, text: 'a'.repeat(300), href: 'nope' }, { ...record, enabled: false, text: 'a'.repeat(300), href: 'nope' }],
  ['disabled with a bad revision', { ...record, enabled: false, revision: -2 }, null],
  ['null', null, null],
  ['a string', JSON.stringify(record), null],
  ['a number', 7, null],
  ['a boolean', true, null],
  ['absent', undefined, null],
  ['a list', [record], null],
];

describe('checkAnnouncement', () => {
  it.each(cases)('%s', (_name, payload, stored) => {
    const check = checkAnnouncement(payload);
    if (stored === null) {
      expect(check).toEqual({ valid: false, announcement: null });
      expect(check).not.toHaveProperty('cacheValue');
      return;
    }
    const { text, href: link, enabled, revision, updatedAt } = stored;
    expect(check).toEqual({
      valid: true,
      announcement: enabled ? { text, href: link, revision, updatedAt } : null,
      revision,
      cacheValue: stored,
    });
    if (check.valid) {
      expect(Object.keys(check.cacheValue)).toEqual(['text', 'href', 'enabled', 'revision', 'updatedAt']);
    }
  });
});

describe('trimBlanks', () => {
  // The listed blanks, as inclusive ranges of UTF-16 code units.
  const listed = [
    [0x09, 0x0d], [0x20, 0x20], [0xa0, 0xa0], [0x1680, 0x1680], [0x2000, 0x200a], [0x2028, 0x2029],
    [0x202f, 0x202f], [0x205f, 0x205f], [0x3000, 0x3000], [0xfeff, 0xfeff],
  ];
  const isListed = (unit: number) => listed.some(([low, high]) => unit >= low && unit <= high);

  it('trims exactly the listed blanks, checked over every UTF-16 code unit', () => {
    const wrong: string[] = [];
    for (let unit = 0; unit <= 0xffff; unit += 1) {
      const c = String.fromCharCode(unit);
      const expected = isListed(unit) ? 'x' : `${c}${c}x${c}${c}`;
      if (trimBlanks(`${c}${c}x${c}${c}`) !== expected) wrong.push(unit.toString(16));
    }
    expect(wrong).toEqual([]);
  });

  it.each([
    ['', ''],
    [blanks, ''],
    [`${blanks}a b${blanks}`, 'a b'],
    [`\ud83d\ude00${blanks}`, '\ud83d\ude00'],
  ])('trims %j to %j', (value, expected) => {
    expect(trimBlanks(value)).toBe(expected);
  });
});

describe('isHttpUrl and isObjectValue', () => {
  it.each([
    ['https://example.com', true],
    ['http://127.0.0.1:8080/x?y#z', true],
    ['HtTp://example.com', true],
    ['http:example.com', true],
    ['https://', false],
    ['/notice', false],
    ['mailto:a@example.com', false],
    ['', false],
  ])('isHttpUrl(%j) is %s', (value, expected) => {
    expect(isHttpUrl(value)).toBe(expected);
  });

  it.each([
    [{}, true],
    [[], true],
    [null, false],
    ['{}', false],
    [0, false],
    [false, false],
    [undefined, false],
  ])('isObjectValue(%j) is %s', (value, expected) => {
    expect(isObjectValue(value)).toBe(expected);
  });
});
