import Decimal from 'decimal.js';

// One configuration for the whole page, applied when this module is first evaluated, which is
// before anything renders: 24 significant digits, ties away from zero.
Decimal.set({ precision: 24, rounding: Decimal.ROUND_HALF_UP });

export { Decimal };

/**
 * The exact decimal of a number's shortest round-trip text: 0.1 is one tenth, 1e21 is 10^21,
 * and a negative zero stays negative.
 */
export function toDecimal(value: number): Decimal {
  return new Decimal(value);
}

/** The multiple of 10 nearest to the value; a value halfway between two goes away from zero. */
export function roundStakeToTen(value: Decimal): Decimal {
  return value.div(10).toDecimalPlaces(0, Decimal.ROUND_HALF_UP).times(10);
}
