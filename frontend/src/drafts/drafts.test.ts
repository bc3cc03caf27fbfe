import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  defaultThreeMarketDraft,
  defaultTwoMarketDraft,
  loadThreeMarketDraft,
  loadTwoMarketDraft,
  saveThreeMarketDraft,
  saveTwoMarketDraft,
  threeMarketDraftKey,
  toThreeMarketInput,
  toTwoMarketInput,
  twoMarketDraftKey,
  type TwoMarketDraft,
} from './drafts';

function withUpperStake(value: unknown): TwoMarketDraft {
  return { ...defaultTwoMarketDraft, upperStake: value } as TwoMarketDraft;
}

describe('draft conversion', () => {
  it.each([
    ['', 0],
    ['   ', 0],
    [' 7 ', 7],
    ['\t\n7\u00a0\u3000\ufeff', 7],
    ['1e3', 1000],
    ['.5', 0.5],
    ['5.', 5],
    ['007', 7],
    ['-0', -0],
    ['+2.5E-1', 0.25],
    ['1e400', Infinity],
    ['-Infinity', -Infinity],
    ['1e-400', 0],
    ['0x1A', 26],
    ['0o17', 15],
    ['0B101', 5],
    ['-0x1A', NaN],
    ['1,000', NaN],
    ['１２', NaN],
    ['abc', NaN],
    ['.', NaN],
    ['-', NaN],
    ['1 2', NaN],
    ['1,5', NaN],
  ])('the text %j gives %s', (text, expected) => {
    expect(Object.is(toTwoMarketInput(withUpperStake(text)).upperStake, expected)).toBe(true);
  });

  it.each([
    [12.5, 12.5],
    [null, 0],
    [false, 0],
    [true, 1],
    [[], 0],
    [['42'], 42],
    [[1, 2], NaN],
    [{}, NaN],
    [undefined, NaN],
    [JSON.parse('{"toString":0}'), NaN],
    [JSON.parse('{"valueOf":1,"toString":"7"}'), NaN],
    [JSON.parse('{"valueOf":"7"}'), NaN],
    [JSON.parse('[{"toString":0}]'), NaN],
    [[{}], NaN],
    [[null], 0],
    [[[['7']]], 7],
    [[' 8 '], 8],
    [[[], '2'], NaN],
    [['1', null], NaN],
    [[true], NaN],
    [[-0], 0],
    [-0, -0],
  ])('the stored value %j gives %s', (value, expected) => {
    expect(Object.is(toTwoMarketInput(withUpperStake(value)).upperStake, expected)).toBe(true);
  });

  it('converts a list nested deeper than the call stack reaches', () => {
    const depth = 200_000;
    const nested: unknown = JSON.parse(`${'['.repeat(depth)}"9"${']'.repeat(depth)}`);
    expect(toTwoMarketInput(withUpperStake(nested)).upperStake).toBe(9);
  });

  it('gives NaN for a missing key and ignores further members', () => {
    const stored = { upperStake: '100', extra: '5' } as unknown as TwoMarketDraft;
    const input = toTwoMarketInput(stored);
    expect(Object.keys(input)).toEqual(Object.keys(defaultTwoMarketDraft));
    expect(input.upperStake).toBe(100);
    expect(input.lowerShare).toBeNaN();
  });

  it('converts the default drafts to zeros and shares of 10', () => {
    expect(toTwoMarketInput(defaultTwoMarketDraft)).toEqual({
      upperStake: 0,
      upperOdds: 0,
      lowerOdds: 0,
      upperRebatePercent: 0,
      lowerRebatePercent: 0,
      upperShare: 10,
      lowerShare: 10,
    });
    expect(Object.values(toThreeMarketInput(defaultThreeMarketDraft))).toEqual([
      0, 0, 0, 0, 0, 0, 0, 10, 10, 10,
    ]);
  });
});

describe('draft storage', () => {
  afterEach(() => {
    vi.restoreAllMocks();
  });

  it('stores the default draft as compact JSON in its own member order', () => {
    saveTwoMarketDraft(defaultTwoMarketDraft);
    expect(window.localStorage.getItem(twoMarketDraftKey)).toBe(
      '{"upperStake":"","upperOdds":"","lowerOdds":"","upperRebatePercent":"",' +
        '"lowerRebatePercent":"","upperShare":"10","lowerShare":"10"}',
    );
    saveThreeMarketDraft(defaultThreeMarketDraft);
    expect(window.localStorage.getItem(threeMarketDraftKey)).toMatch(
      /^\{"siteAStake":"",.*"siteCShare":"10"\}$/,
    );
  });

  it('loads nothing from empty storage', () => {
    expect(loadTwoMarketDraft()).toBeNull();
    expect(loadThreeMarketDraft()).toBeNull();
  });

  it.each(['null', '42', 'true', '"text"', '{"upperStake":"1"', ''])(
    'loads nothing from the stored text %j and leaves it alone',
    (text) => {
      window.localStorage.setItem(twoMarketDraftKey, text);
      expect(loadTwoMarketDraft()).toBeNull();
      expect(window.localStorage.getItem(twoMarketDraftKey)).toBe(text);
    },
  );

  it.each([
    ['{}', {}],
    ['[]', []],
    ['{"upperStake":"5","extra":1}', { upperStake: '5', extra: 1 }],
  ])('loads the stored text %j unchanged', (text, expected) => {
    window.localStorage.setItem(twoMarketDraftKey, text);
    expect(loadTwoMarketDraft()).toEqual(expected);
  });

  it('loads nothing from a stored draft that could never be written back', () => {
    const depth = 200_000;
    const text = `{"upperStake":"5","note":${'['.repeat(depth)}${']'.repeat(depth)}}`;
    window.localStorage.setItem(twoMarketDraftKey, text);
    expect(loadTwoMarketDraft()).toBeNull();
    expect(window.localStorage.getItem(twoMarketDraftKey)).toBe(text);
  });

  it('writes a loaded draft back with its further members', () => {
    window.localStorage.setItem(threeMarketDraftKey, '{ "siteAStake": "9", "note": [1] }');
    const loaded = loadThreeMarketDraft();
    expect(loaded).not.toBeNull();
    saveThreeMarketDraft(loaded ?? defaultThreeMarketDraft);
    expect(window.localStorage.getItem(threeMarketDraftKey)).toBe('{"siteAStake":"9","note":[1]}');
  });

  it('swallows storage that throws on every access', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(loadTwoMarketDraft()).toBeNull();
    expect(() => saveTwoMarketDraft(defaultTwoMarketDraft)).not.toThrow();
  });

  it('swallows a page without any local storage', () => {
    vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(loadThreeMarketDraft()).toBeNull();
    expect(() => saveThreeMarketDraft(defaultThreeMarketDraft)).not.toThrow();
  });
});
