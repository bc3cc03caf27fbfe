import type { ThreeMarketInput, ThreeMarketKey } from '../calc/three-market';
import type { TwoMarketInput, TwoMarketKey } from '../calc/two-market';
import { draftValueToNumber } from './draft-values';
import { readStoredObject, writeStoredValue } from './storage';

/** The texts of the two-way form as its inputs report them, one per input key. */
export type TwoMarketDraft = Record<TwoMarketKey, string>;
/** The texts of the three-way form as its inputs report them, one per input key. */
export type ThreeMarketDraft = Record<ThreeMarketKey, string>;

export const defaultTwoMarketDraft: Readonly<TwoMarketDraft> = Object.freeze({
  upperStake: '',
  upperOdds: '',
  lowerOdds: '',
  upperRebatePercent: '',
  lowerRebatePercent: '',
  upperShare: '10',
  lowerShare: '10',
});

export const defaultThreeMarketDraft: Readonly<ThreeMarketDraft> = Object.freeze({
  siteAStake: '',
  siteAOdds: '',
  siteBOdds: '',
  siteCOdds: '',
  siteARebatePercent: '',
  siteBRebatePercent: '',
  siteCRebatePercent: '',
  siteAShare: '10',
  siteBShare: '10',
  siteCShare: '10',
});

export const twoMarketDraftKey = 'vantorel.two-market-draft.v1';
export const threeMarketDraftKey = 'vantorel.three-market-draft.v1';

const twoMarketKeys = Object.keys(defaultTwoMarketDraft) as TwoMarketKey[];
const threeMarketKeys = Object.keys(defaultThreeMarketDraft) as ThreeMarketKey[];

// A stored draft may hold anything under a key, or lack it; the conversion never fails. The keys
// whose inputs hold text that is no number are not numbers, though the draft holds the empty text
// for them.
function convert<Key extends string>(
  draft: Readonly<Record<Key, unknown>>,
  keys: readonly Key[],
  unreadable: readonly Key[],
): Record<Key, number> {
  const input = {} as Record<Key, number>;
  for (const key of keys) {
    input[key] = unreadable.includes(key) ? NaN : draftValueToNumber(draft[key]);
  }
  return input;
}

export function toTwoMarketInput(
  draft: Readonly<TwoMarketDraft>,
  unreadable: readonly TwoMarketKey[] = [],
): TwoMarketInput {
  return convert(draft, twoMarketKeys, unreadable);
}

export function toThreeMarketInput(
  draft: Readonly<ThreeMarketDraft>,
  unreadable: readonly ThreeMarketKey[] = [],
): ThreeMarketInput {
  return convert(draft, threeMarketKeys, unreadable);
}

// A stored draft is used unchanged, whatever members it has.
export function loadTwoMarketDraft(): TwoMarketDraft | null {
  return readStoredObject(twoMarketDraftKey) as TwoMarketDraft | null;
}

export function saveTwoMarketDraft(draft: Readonly<TwoMarketDraft>): void {
  writeStoredValue(twoMarketDraftKey, draft);
}

export function loadThreeMarketDraft(): ThreeMarketDraft | null {
  return readStoredObject(threeMarketDraftKey) as ThreeMarketDraft | null;
}

export function saveThreeMarketDraft(draft: Readonly<ThreeMarketDraft>): void {
  writeStoredValue(threeMarketDraftKey, draft);
}
