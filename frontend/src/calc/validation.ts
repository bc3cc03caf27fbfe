/** One problem with one input value, shown under that value's field. */
export interface ValidationIssue {
  field: string;
  message: string;
}

export const validationFailureMessage = '请检查输入数据';

export interface FiniteRule<Key extends string> {
  field: Key;
  message: string;
}

export interface RangeRule<Key extends string> {
  field: Key;
  fails: (value: number) => boolean;
  message: string;
}

/**
 * Collects every issue of an input in two passes: first every value that is not a finite number,
 * then the range rules for the finite ones. Nothing stops early.
 */
export function collectIssues<Key extends string>(
  input: Readonly<Record<Key, number>>,
  finiteRules: readonly FiniteRule<Key>[],
  rangeRules: readonly RangeRule<Key>[],
): ValidationIssue[] {
  const issues: ValidationIssue[] = [];
  for (const rule of finiteRules) {
    if (!isFiniteNumber(input[rule.field])) {
      issues.push({ field: rule.field, message: rule.message });
    }
  }
  for (const rule of rangeRules) {
    const value = input[rule.field];
    if (isFiniteNumber(value) && rule.fails(value)) {
      issues.push({ field: rule.field, message: rule.message });
    }
  }
  return issues;
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

// Compared as doubles, so a negative zero counts as zero.
export const notAboveZero = (value: number): boolean => value <= 0;
export const outsidePercent = (value: number): boolean => value < 0 || value > 100;
export const outsideShare = (value: number): boolean => value <= 0 || value > 10;

export const messages = {
  stakeMissing: '请输入大于 0 的投注金额',
  rebateMissing: '请输入 0 至 100 的返利比例',
  shareMissing: '请输入 0 至 10 的平台占成',
  stakeRange: '投注金额必须大于 0',
  rebateRange: '返利比例范围为 0 至 100',
  shareRange: '平台占成范围为大于 0 至 10',
} as const;
