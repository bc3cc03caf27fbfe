import type { Decimal } from '../calc/decimal';

const amountFormatter = new Intl.NumberFormat('zh-CN', {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
});

/** A money amount for display: through a double, two decimals, grouped by thousands, no unit. */
export function formatAmount(amount: Decimal): string {
  return amountFormatter.format(amount.toNumber());
}

/** Odds with exactly two decimals, rounded on the exact decimal, never grouped. */
export function formatOdds(odds: Decimal): string {
  return odds.toFixed(2);
}

export function profitClassName(amount: Decimal): 'positive-value' | 'negative-value' {
  return amount.gte(0) ? 'positive-value' : 'negative-value';
}
