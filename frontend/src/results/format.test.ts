import { describe, expect, it } from 'vitest';

import { Decimal } from '../calc/decimal';
import { formatAmount, formatOdds, profitClassName } from './format';

describe('formatAmount', () => {
  it.each([
    ['12345.6', '12,345.60'],
    ['-1234.5', '-1,234.50'],
    ['0', '0.00'],
    ['1234567.891', '1,234,567.89'],
    ['1.005', '1.01'],
    ['-0.004', '-0.00'],
  ])('writes %s as %s', (amount, text) => {
    expect(formatAmount(new Decimal(amount))).toBe(text);
  });

  it('goes through a double first, so digits beyond it are lost before rounding', () => {
    const justBelow = new Decimal('0.125').minus(new Decimal('1e-24'));
    expect(justBelow.toString()).not.toBe('0.125');
    expect(formatAmount(justBelow)).toBe('0.13');
  });
});

describe('formatOdds', () => {
  it.each([
    ['1.955', '1.96'],
    ['2', '2.00'],
    ['-0.005', '-0.01'],
    ['-0.004', '-0.00'],
    ['12345.678', '12345.68'],
    ['1e22', '10000000000000000000000.00'],
  ])('writes %s as %s', (odds, text) => {
    expect(formatOdds(new Decimal(odds))).toBe(text);
  });
});

describe('profitClassName', () => {
  it.each([
    ['0', 'positive-value'],
    ['0.001', 'positive-value'],
    ['-0.001', 'negative-value'],
  ])('gives %s the class %s', (amount, className) => {
    expect(profitClassName(new Decimal(amount))).toBe(className);
  });
});
