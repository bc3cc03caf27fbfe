import { describe, expect, it } from 'vitest';

import { Decimal } from './decimal';
import {
  calculateThreeMarket,
  minimumOf,
  ThreeMarketValidationError,
  type ThreeMarketInput,
  type ThreeMarketResult,
} from './three-market';
import { TwoMarketValidationError } from './two-market';

const flat: ThreeMarketInput = {
  siteAStake: 1000,
  siteAOdds: 1,
  siteBOdds: 1,
  siteCOdds: 1,
  siteARebatePercent: 0,
  siteBRebatePercent: 0,
  siteCRebatePercent: 0,
  siteAShare: 10,
  siteBShare: 10,
  siteCShare: 10,
};

const keys = [
  'siteAOdds',
  'siteBOdds',
  'siteCOdds',
  'recommendedSiteBStake',
  'recommendedSiteCStake',
  'siteAProfit',
  'siteBProfit',
  'siteCProfit',
  'minimumProfit',
] as const;

function texts(result: ThreeMarketResult): string[] {
  return keys.map((key) => result[key].toString());
}

function issuesOf(input: ThreeMarketInput) {
  try {
    calculateThreeMarket(input);
  } catch (error) {
    expect(error).toBeInstanceOf(ThreeMarketValidationError);
    expect(error).not.toBeInstanceOf(TwoMarketValidationError);
    return (error as ThreeMarketValidationError).issues;
  }
  return [];
}

describe('calculateThreeMarket', () => {
  // Columns: odds A, B, C; stakes B, C; amounts won A, B, C; the least amount won.
  it.each([
    {
      name: 'every result wins, shares below 10',
      input: {
        siteAStake: 1000,
        siteAOdds: 1.95,
        siteBOdds: 3.4,
        siteCOdds: 3.8,
        siteARebatePercent: 1.5,
        siteBRebatePercent: 0.8,
        siteCRebatePercent: 0.8,
        siteAShare: 10,
        siteBShare: 8,
        siteCShare: 9,
      },
      expected: ['1.95', '3.4', '3.8', '840', '680', '691.272', '698.072', '678.872', '678.872'],
    },
    {
      name: 'every result loses, with a quotient exactly halfway',
      input: {
        siteAStake: 1000,
        siteAOdds: 1.1,
        siteBOdds: 2.2,
        siteCOdds: 2.6,
        siteARebatePercent: 1,
        siteBRebatePercent: 1,
        siteCRebatePercent: 1,
        siteAShare: 8,
        siteBShare: 10,
        siteCShare: 9,
      },
      expected: ['1.1', '2.2', '2.6', '530', '520', '-100.02', '-84.02', '-95.22', '-100.02'],
    },
    {
      name: 'two equal least amounts',
      input: {
        ...flat,
        siteAOdds: 1.9,
        siteBOdds: 3.5,
        siteCOdds: 3.5,
        siteARebatePercent: 1,
        siteBRebatePercent: 0.5,
        siteCRebatePercent: 0.5,
      },
      expected: ['1.9', '3.5', '3.5', '640', '640', '636.4', '616.4', '616.4', '616.4'],
    },
    {
      name: 'quotients pushed below halfway by the 24-digit rounding',
      input: { ...flat, siteAOdds: 0.86, siteBOdds: 0.6, siteCOdds: 0.6, siteBShare: 3, siteCShare: 3 },
      expected: ['0.86', '0.6', '0.6', '3870', '3870', '-1462', '-1464.4', '-1464.4', '-1464.4'],
    },
    {
      name: 'a stake of 4 is matched by nothing',
      input: { ...flat, siteAStake: 4 },
      expected: ['1', '1', '1', '0', '0', '4', '-4', '-4', '-4'],
    },
    {
      name: 'a stake of 5 is matched by 10',
      input: { ...flat, siteAStake: 5 },
      expected: ['1', '1', '1', '10', '10', '-15', '-5', '-5', '-15'],
    },
    {
      name: 'a fair combination settles at a positive zero',
      input: { ...flat, siteAOdds: 2, siteBOdds: 2, siteCOdds: 2 },
      expected: ['2', '2', '2', '1000', '1000', '0', '0', '0', '0'],
    },
    {
      name: 'no stake is capped',
      input: { ...flat, siteBShare: 1e-300 },
      expected: ['1', '1', '1', '1e+304', '1000', '-1000', '-1000', '-1000', '-1000'],
    },
    {
      name: 'the odds are kept unrounded',
      input: { ...flat, siteAOdds: 2.345 },
      expected: ['2.345', '1', '1', '1670', '1670', '-995', '-1000', '-1000', '-1000'],
    },
  ])('$name', ({ input, expected }) => {
    expect(texts(calculateThreeMarket(input))).toEqual(expected);
  });

  it('takes the least amount won as the very value of the first of equal least amounts', () => {
    const result = calculateThreeMarket({ ...flat, siteAOdds: 1.9, siteBOdds: 3.5, siteCOdds: 3.5 });
    expect(result.minimumProfit).toBe(result.siteBProfit);
  });

  it('never gives a negative zero, even from negative-zero rebates', () => {
    const result = calculateThreeMarket({
      ...flat,
      siteAOdds: 2,
      siteBOdds: 2,
      siteCOdds: 2,
      siteARebatePercent: -0,
      siteBRebatePercent: -0,
      siteCRebatePercent: -0,
    });
    for (const key of keys) {
      expect(result[key].isZero() && result[key].isNegative()).toBe(false);
    }
  });
});

describe('minimumOf', () => {
  it('gives the first of equal least values', () => {
    const first = new Decimal(-1);
    const second = new Decimal('-1.0');
    expect(minimumOf([new Decimal(3), first, second])).toBe(first);
    expect(minimumOf([new Decimal(3)]).toString()).toBe('3');
  });
});

describe('validateThreeMarketInput', () => {
  const oddsRange = '三门赔率必须大于 0';
  const rebateRange = '返利比例范围为 0 至 100';
  const shareRange = '平台占成范围为大于 0 至 10';

  it.each([
    [
      'the default draft submitted unchanged',
      { siteAStake: 0, siteAOdds: 0, siteBOdds: 0, siteCOdds: 0 },
      [
        { field: 'siteAStake', message: '投注金额必须大于 0' },
        { field: 'siteAOdds', message: oddsRange },
        { field: 'siteBOdds', message: oddsRange },
        { field: 'siteCOdds', message: oddsRange },
      ],
    ],
    [
      'pass-1 issues first',
      { siteAStake: 0, siteBOdds: NaN },
      [
        { field: 'siteBOdds', message: '请输入有效的平台B赔率' },
        { field: 'siteAStake', message: '投注金额必须大于 0' },
      ],
    ],
    ['odds of 0.01', { siteAOdds: 0.01, siteBOdds: 0.01, siteCOdds: 0.01 }, []],
    ['odds of -0', { siteAOdds: -0 }, [{ field: 'siteAOdds', message: oddsRange }]],
    ['odds of -0.5', { siteCOdds: -0.5 }, [{ field: 'siteCOdds', message: oddsRange }]],
    ['infinite C odds', { siteCOdds: Infinity }, [{ field: 'siteCOdds', message: '请输入有效的平台C赔率' }]],
    ['NaN A odds', { siteAOdds: NaN }, [{ field: 'siteAOdds', message: '请输入有效的平台A赔率' }]],
    ['rebates of 0, -0 and 100', { siteARebatePercent: 0, siteBRebatePercent: -0, siteCRebatePercent: 100 }, []],
    ['a rebate of 100.5', { siteBRebatePercent: 100.5 }, [{ field: 'siteBRebatePercent', message: rebateRange }]],
    ['a rebate of -0.5', { siteCRebatePercent: -0.5 }, [{ field: 'siteCRebatePercent', message: rebateRange }]],
    ['shares of 10 and 1e-300', { siteAShare: 10, siteBShare: 1e-300 }, []],
    ['a share of 0', { siteAShare: 0 }, [{ field: 'siteAShare', message: shareRange }]],
    ['a share of -0', { siteBShare: -0 }, [{ field: 'siteBShare', message: shareRange }]],
    ['a share of 10.5', { siteCShare: 10.5 }, [{ field: 'siteCShare', message: shareRange }]],
    ['a stake of -0', { siteAStake: -0 }, [{ field: 'siteAStake', message: '投注金额必须大于 0' }]],
  ])('%s', (_name, change, expected) => {
    expect(issuesOf({ ...flat, ...change })).toEqual(expected);
  });

  it('reports ten NaN values once each in key order', () => {
    const input = Object.fromEntries(Object.keys(flat).map((key) => [key, NaN]));
    const issues = issuesOf(input as unknown as ThreeMarketInput);
    expect(issues.map((issue) => issue.field)).toEqual(Object.keys(flat));
    expect(issues.map((issue) => issue.message)).toEqual([
      '请输入大于 0 的投注金额',
      '请输入有效的平台A赔率',
      '请输入有效的平台B赔率',
      '请输入有效的平台C赔率',
      '请输入 0 至 100 的返利比例',
      '请输入 0 至 100 的返利比例',
      '请输入 0 至 100 的返利比例',
      '请输入 0 至 10 的平台占成',
      '请输入 0 至 10 的平台占成',
      '请输入 0 至 10 的平台占成',
    ]);
  });
});
