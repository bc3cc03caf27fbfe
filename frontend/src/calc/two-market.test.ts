import { describe, expect, it } from 'vitest';

import { Decimal, roundStakeToTen, toDecimal } from './decimal';
import {
  calculateTwoMarket,
  TwoMarketValidationError,
  validateTwoMarketInput,
  type TwoMarketInput,
  type TwoMarketResult,
} from './two-market';

const plain: TwoMarketInput = {
  upperStake: 1000,
  upperOdds: 0.95,
  lowerOdds: 0.9,
  upperRebatePercent: 0,
  lowerRebatePercent: 0,
  upperShare: 10,
  lowerShare: 10,
};

function texts(result: TwoMarketResult) {
  return result.rows.map((row) => [
    row.lowerOdds.toString(),
    row.lowerStake.toString(),
    row.profit.toString(),
  ]);
}

function issuesOf(input: TwoMarketInput) {
  try {
    validateTwoMarketInput(input);
  } catch (error) {
    expect(error).toBeInstanceOf(TwoMarketValidationError);
    return (error as TwoMarketValidationError).issues;
  }
  return [];
}

describe('decimal settings', () => {
  it.each([
    [0.1, '0.1'],
    [1.95, '1.95'],
    [1e21, '1e+21'],
    [5e-7, '5e-7'],
  ])('takes %s by its shortest round-trip text', (value, text) => {
    expect(toDecimal(value).toString()).toBe(text);
  });

  it('keeps a negative zero, which equals zero', () => {
    const zero = toDecimal(-0);
    expect(zero.isNegative()).toBe(true);
    expect(zero.eq(0)).toBe(true);
    expect(zero.gt(0) || zero.lt(0)).toBe(false);
  });

  it('rounds every operation to 24 digits, ties away from zero', () => {
    expect(new Decimal(2).div(3).toString()).toBe('0.666666666666666666666667');
    expect(new Decimal(-2).div(3).toString()).toBe('-0.666666666666666666666667');
    expect(new Decimal('0.125').toFixed(2)).toBe('0.13');
    expect(new Decimal('-0.125').toFixed(2)).toBe('-0.13');
    expect(new Decimal('2.5').toFixed(0)).toBe('3');
  });

  it.each([
    ['1015', '1020'],
    ['1125', '1130'],
    ['-15', '-20'],
    ['4.99', '0'],
    ['5', '10'],
    ['1624.99999999999999999999', '1620'],
  ])('roundStakeToTen(%s) is %s', (value, expected) => {
    expect(roundStakeToTen(new Decimal(value)).toString()).toBe(expected);
  });
});

describe('calculateTwoMarket worked examples', () => {
  it('both odds positive with shares 8 and 6', () => {
    const result = calculateTwoMarket({
      upperStake: 1000,
      upperOdds: 0.95,
      lowerOdds: 0.9,
      upperRebatePercent: 1,
      lowerRebatePercent: 0.5,
      upperShare: 8,
      lowerShare: 6,
    });
    expect(result.adjustedUpperStake.toString()).toBe('1333.33333333333333333333');
    expect(texts(result)).toEqual([
      ['0.8', '1440', '-91.68'],
      ['0.81', '1440', '-91.68'],
      ['0.82', '1430', '-85.71'],
      ['0.83', '1420', '-79.74'],
      ['0.84', '1410', '-73.77'],
      ['0.85', '1410', '-73.77'],
      ['0.86', '1400', '-67.8'],
      ['0.87', '1390', '-61.83'],
      ['0.88', '1380', '-55.86'],
      ['0.89', '1380', '-55.86'],
      ['0.9', '1370', '-49.89'],
      ['0.91', '1360', '-43.92'],
      ['0.92', '1350', '-37.95'],
      ['0.93', '1350', '-37.95'],
      ['0.94', '1340', '-31.98'],
      ['0.95', '1330', '-26.01'],
      ['0.96', '1330', '-26.01'],
      ['0.97', '1320', '-20.04'],
      ['0.98', '1310', '-14.07'],
      ['0.99', '1310', '-14.07'],
      ['1', '1300', '-8.1'],
    ]);
    expect(result.rows.map((row) => row.isBaseOdds)).toEqual(
      Array.from({ length: 21 }, (_, index) => index === 10),
    );
    expect(result.recommendedLowerStake).toBe(result.rows[10].lowerStake);
    expect(result.estimatedProfit).toBe(result.rows[10].profit);
  });

  it('rows crossing zero take the second, third and first profit rules', () => {
    const result = calculateTwoMarket({ ...plain, lowerOdds: 0.05 });
    expect(result.adjustedUpperStake.toString()).toBe('1000');
    expect(texts(result)).toEqual([
      ['-0.05', '1860', '860'],
      ['-0.04', '1880', '880'],
      ['-0.03', '1890', '890'],
      ['-0.02', '1910', '910'],
      ['-0.01', '1930', '930'],
      ['0', '1950', '-950'],
      ['0.01', '1930', '-980'],
      ['0.02', '1910', '-960'],
      ['0.03', '1890', '-940'],
      ['0.04', '1880', '-930'],
      ['0.05', '1860', '-910'],
      ['0.06', '1840', '-890'],
      ['0.07', '1820', '-870'],
      ['0.08', '1810', '-860'],
      ['0.09', '1790', '-840'],
      ['0.1', '1770', '-820'],
      ['0.11', '1760', '-810'],
      ['0.12', '1740', '-790'],
      ['0.13', '1730', '-780'],
      ['0.14', '1710', '-760'],
      ['0.15', '1700', '-750'],
    ]);
  });

  it.each([
    {
      name: 'negative upper-side odds',
      input: { ...plain, upperStake: 500, upperOdds: -0.92, lowerOdds: 0.88 },
      rebates: 1,
      adjusted: '500',
      rows: {
        0: ['0.78', '540', '-29.6'],
        9: ['0.87', '510', '0.1'],
        10: ['0.88', '510', '0.1'],
        13: ['0.91', '500', '10'],
        14: ['0.92', '500', '10'],
        20: ['0.98', '480', '29.8'],
      },
    },
    {
      name: 'negative lower-side odds through exactly -1',
      input: { ...plain, upperOdds: 0.96, lowerOdds: -0.98 },
      rebates: 1,
      adjusted: '1000',
      rows: {
        0: ['-1.08', '940', '-40.6'],
        7: ['-1.01', '980', '-0.2'],
        8: ['-1', '980', '-0.2'],
        10: ['-0.98', '990', '9.9'],
        12: ['-0.96', '1000', '20'],
        20: ['-0.88', '1040', '60.4'],
      },
    },
  ])('$name', ({ input, rebates, adjusted, rows }) => {
    const result = calculateTwoMarket({
      ...input,
      upperRebatePercent: rebates,
      lowerRebatePercent: rebates,
    });
    expect(result.adjustedUpperStake.toString()).toBe(adjusted);
    const all = texts(result);
    for (const [index, expected] of Object.entries(rows)) {
      expect(all[Number(index)]).toEqual(expected);
    }
  });
});

describe('calculateTwoMarket edge cases', () => {
  it.each([
    {
      name: 'an exact halfway quotient rounds up',
      input: { ...plain, upperOdds: 0.8, lowerOdds: 0.6 },
      stake: '1130',
      profit: '-330',
    },
    {
      name: 'a quotient pushed below halfway by the 24-digit rounding rounds down',
      input: {
        ...plain,
        lowerOdds: 0.6,
        upperRebatePercent: 1,
        lowerRebatePercent: 0.5,
        upperShare: 8,
        lowerShare: 6,
      },
      stake: '1620',
      profit: '-199.14',
    },
    {
      name: 'a stake of 4 is matched by nothing',
      input: { ...plain, upperStake: 4, upperOdds: 0.9 },
      stake: '0',
      profit: '3.6',
    },
    {
      name: 'a stake of 5 is matched by 10',
      input: { ...plain, upperStake: 5, upperOdds: 0.9 },
      stake: '10',
      profit: '-5.5',
    },
    {
      name: 'lower odds of 0 take the third rule',
      input: { ...plain, lowerOdds: 0 },
      stake: '1950',
      profit: '-950',
    },
    {
      name: 'lower odds of negative zero behave as zero',
      input: { ...plain, lowerOdds: -0 },
      stake: '1950',
      profit: '-950',
    },
    {
      name: 'upper odds of 0 never take the first rule',
      input: { ...plain, upperOdds: 0 },
      stake: '530',
      profit: '470',
    },
    {
      name: 'upper odds of negative zero behave as zero',
      input: { ...plain, upperOdds: -0 },
      stake: '530',
      profit: '470',
    },
    {
      name: 'tiny lower odds vanish in the trial steps',
      input: { ...plain, lowerOdds: 1e-30 },
      stake: '1950',
      profit: '-950',
    },
  ])('$name', ({ input, stake, profit }) => {
    const result = calculateTwoMarket(input);
    expect(result.recommendedLowerStake.toString()).toBe(stake);
    expect(result.estimatedProfit.toString()).toBe(profit);
  });

  it('gives the rows at -0.01 and 0.01 around zero odds', () => {
    const rows = texts(calculateTwoMarket({ ...plain, lowerOdds: 0 }));
    expect(rows[9]).toEqual(['-0.01', '1930', '930']);
    expect(rows[11]).toEqual(['0.01', '1930', '-980']);
  });

  it('runs the rows of tiny lower odds exactly from -0.1 to 0.1', () => {
    const rows = calculateTwoMarket({ ...plain, lowerOdds: 1e-30 }).rows;
    expect(rows[0].lowerOdds.toString()).toBe('-0.1');
    expect(rows[10].lowerOdds.toString()).toBe('0');
    expect(rows[20].lowerOdds.toString()).toBe('0.1');
  });

  it('lets huge lower odds swallow the trial steps', () => {
    const rows = calculateTwoMarket({ ...plain, lowerOdds: 1e22 }).rows;
    expect(rows.slice(10, 15).map((row) => row.lowerOdds.toString())).toEqual(
      Array(5).fill('1e+22'),
    );
  });

  it('never gives a negative zero, even from negative-zero rebates', () => {
    const result = calculateTwoMarket({
      ...plain,
      upperOdds: 1,
      lowerOdds: 1,
      upperRebatePercent: -0,
      lowerRebatePercent: -0,
    });
    const values = [
      result.adjustedUpperStake,
      ...result.rows.flatMap((row) => [row.lowerStake, row.profit, row.lowerOdds]),
    ];
    expect(result.estimatedProfit.toString()).toBe('0');
    for (const value of values) {
      expect(value.isZero() && value.isNegative()).toBe(false);
    }
  });

  it('gives equal results for equal inputs and leaves the input alone', () => {
    const input = { ...plain };
    expect(texts(calculateTwoMarket(input))).toEqual(texts(calculateTwoMarket(input)));
    expect(input).toEqual(plain);
  });
});

describe('validateTwoMarketInput', () => {
  const stakeRange = { field: 'upperStake', message: '投注金额必须大于 0' };
  const rebateRange = '返利比例范围为 0 至 100';
  const shareRange = '平台占成范围为大于 0 至 10';

  it.each([
    ['a stake of 0', { upperStake: 0 }, [stakeRange]],
    ['a stake of -0', { upperStake: -0 }, [stakeRange]],
    ['a NaN stake', { upperStake: NaN }, [{ field: 'upperStake', message: '请输入大于 0 的投注金额' }]],
    ['an infinite stake', { upperStake: Infinity }, [{ field: 'upperStake', message: '请输入大于 0 的投注金额' }]],
    ['a rebate of 0, 100 and -0', { upperRebatePercent: 100, lowerRebatePercent: -0 }, []],
    ['a rebate of 100.5', { upperRebatePercent: 100.5 }, [{ field: 'upperRebatePercent', message: rebateRange }]],
    ['a rebate of -0.5', { lowerRebatePercent: -0.5 }, [{ field: 'lowerRebatePercent', message: rebateRange }]],
    ['a share of 10 and of 1e-300', { upperShare: 10, lowerShare: 1e-300 }, []],
    ['a share of 10.5', { upperShare: 10.5 }, [{ field: 'upperShare', message: shareRange }]],
    ['a share of 0', { lowerShare: 0 }, [{ field: 'lowerShare', message: shareRange }]],
    ['a share of -0', { lowerShare: -0 }, [{ field: 'lowerShare', message: shareRange }]],
    ['odds of 0, negative and beyond 1', { upperOdds: 0, lowerOdds: -3.5 }, []],
    ['odds of 7', { upperOdds: -1.5, lowerOdds: 7 }, []],
    ['infinite lower odds', { lowerOdds: -Infinity }, [{ field: 'lowerOdds', message: '请输入有效的下盘赔率' }]],
    [
      'pass-1 issues before pass-2 issues',
      { upperStake: 0, upperOdds: NaN },
      [{ field: 'upperOdds', message: '请输入有效的上盘赔率' }, stakeRange],
    ],
  ])('%s', (_name, change, expected) => {
    expect(issuesOf({ ...plain, ...change })).toEqual(expected);
  });

  it('reports seven NaN values once each in key order', () => {
    const input = Object.fromEntries(Object.keys(plain).map((key) => [key, NaN]));
    expect(issuesOf(input as unknown as TwoMarketInput)).toEqual([
      { field: 'upperStake', message: '请输入大于 0 的投注金额' },
      { field: 'upperOdds', message: '请输入有效的上盘赔率' },
      { field: 'lowerOdds', message: '请输入有效的下盘赔率' },
      { field: 'upperRebatePercent', message: '请输入 0 至 100 的返利比例' },
      { field: 'lowerRebatePercent', message: '请输入 0 至 100 的返利比例' },
      { field: 'upperShare', message: '请输入 0 至 10 的平台占成' },
      { field: 'lowerShare', message: '请输入 0 至 10 的平台占成' },
    ]);
  });

  it('fails with its own error type, carrying every issue', () => {
    let caught: unknown;
    try {
      calculateTwoMarket({ ...plain, upperStake: 0, lowerShare: 0 });
    } catch (error) {
      caught = error;
    }
    expect(caught).toBeInstanceOf(TwoMarketValidationError);
    expect((caught as TwoMarketValidationError).message).toBe('请检查输入数据');
    expect((caught as TwoMarketValidationError).issues.map((issue) => issue.field)).toEqual([
      'upperStake',
      'lowerShare',
    ]);
  });
});
