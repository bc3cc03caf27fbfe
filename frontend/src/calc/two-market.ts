import { Decimal, roundStakeToTen, toDecimal } from './decimal';
import {
  collectIssues,
  messages,
  notAboveZero,
  outsidePercent,
  outsideShare,
  validationFailureMessage,
  type FiniteRule,
  type RangeRule,
  type ValidationIssue,
} from './validation';

export interface TwoMarketInput {
  upperStake: number;
  upperOdds: number;
  lowerOdds: number;
  upperRebatePercent: number;
  lowerRebatePercent: number;
  upperShare: number;
  lowerShare: number;
}

export type TwoMarketKey = keyof TwoMarketInput;

export interface TrialRow {
  lowerStake: Decimal;
  profit: Decimal;
  lowerOdds: Decimal;
  isBaseOdds: boolean;
}

export interface TwoMarketResult {
  adjustedUpperStake: Decimal;
  recommendedLowerStake: Decimal;
  estimatedProfit: Decimal;
  rows: TrialRow[];
}

export class TwoMarketValidationError extends Error {
  readonly issues: ValidationIssue[];

  constructor(issues: ValidationIssue[]) {
    super(validationFailureMessage);
    this.name = 'TwoMarketValidationError';
    this.issues = issues;
  }
}

export const trialStepsEachSide = 10;
export const trialOddsStep = new Decimal('0.01');

const finiteRules: readonly FiniteRule<TwoMarketKey>[] = [
  { field: 'upperStake', message: messages.stakeMissing },
  { field: 'upperOdds', message: '请输入有效的上盘赔率' },
  { field: 'lowerOdds', message: '请输入有效的下盘赔率' },
  { field: 'upperRebatePercent', message: messages.rebateMissing },
  { field: 'lowerRebatePercent', message: messages.rebateMissing },
  { field: 'upperShare', message: messages.shareMissing },
  { field: 'lowerShare', message: messages.shareMissing },
];

// The odds have no range rule: every finite value of either sign passes.
const rangeRules: readonly RangeRule<TwoMarketKey>[] = [
  { field: 'upperStake', fails: notAboveZero, message: messages.stakeRange },
  { field: 'upperRebatePercent', fails: outsidePercent, message: messages.rebateRange },
  { field: 'lowerRebatePercent', fails: outsidePercent, message: messages.rebateRange },
  { field: 'upperShare', fails: outsideShare, message: messages.shareRange },
  { field: 'lowerShare', fails: outsideShare, message: messages.shareRange },
];

export function validateTwoMarketInput(input: TwoMarketInput): void {
  const issues = collectIssues(input, finiteRules, rangeRules);
  if (issues.length > 0) {
    throw new TwoMarketValidationError(issues);
  }
}

interface RowOutcome {
  lowerStake: Decimal;
  profit: Decimal;
}

/** The stake on B and the amount won at one lower-side odds L, for the adjusted upper stake A. */
export function evaluateLowerOdds(
  adjustedUpperStake: Decimal,
  input: TwoMarketInput,
  lowerOdds: Decimal,
): RowOutcome {
  return lowerOddsEvaluator(adjustedUpperStake, input)(lowerOdds);
}

// Everything that does not depend on the row's odds is worked out once per calculation; each
// operation is the same one on the same operands, so the values are those of a row on its own.
function lowerOddsEvaluator(
  adjustedUpperStake: Decimal,
  input: TwoMarketInput,
): (lowerOdds: Decimal) => RowOutcome {
  const stake = toDecimal(input.upperStake);
  const upperOdds = toDecimal(input.upperOdds);
  const upperShare = toDecimal(input.upperShare);
  const lowerShare = toDecimal(input.lowerShare);
  const upperRebate = toDecimal(input.upperRebatePercent).div(100);
  const lowerRebate = toDecimal(input.lowerRebatePercent).div(100);

  // The absolute values let one quotient serve odds of every sign; the divisor is at least 1.
  const dividend = adjustedUpperStake.times(upperOdds.abs().plus(1));
  const upperWeighted = stake.times(upperShare).div(10);
  const upperRebateAmount = upperWeighted.times(upperRebate);
  const upperWinnings = upperOdds.gt(0) ? upperWeighted.times(upperOdds) : null;

  return (lowerOdds) => {
    const lowerStake = roundStakeToTen(dividend.div(lowerOdds.abs().plus(1)));
    const lowerWeighted = lowerStake.times(lowerShare).div(10);
    const rebate = upperRebateAmount.plus(lowerWeighted.times(lowerRebate));

    let profit: Decimal;
    if (upperWinnings !== null && lowerOdds.gt(0)) {
      profit = rebate.plus(upperWinnings).minus(lowerWeighted);
    } else if (lowerOdds.lt(0)) {
      profit = rebate.plus(lowerWeighted).minus(upperWeighted);
    } else {
      profit = rebate.plus(upperWeighted).minus(lowerWeighted);
    }
    return { lowerStake, profit };
  };
}

export function calculateTwoMarket(input: TwoMarketInput): TwoMarketResult {
  validateTwoMarketInput(input);

  // The shares enter the arithmetic as numbers and are converted there by the same rule.
  const adjustedUpperStake = toDecimal(input.upperStake)
    .times(input.upperShare)
    .div(input.lowerShare);

  const baseOdds = toDecimal(input.lowerOdds);
  const firstOdds = baseOdds.minus(trialOddsStep.times(trialStepsEachSide));
  const evaluate = lowerOddsEvaluator(adjustedUpperStake, input);
  const rows: TrialRow[] = [];
  for (let index = 0; index <= 2 * trialStepsEachSide; index += 1) {
    const lowerOdds = firstOdds.plus(trialOddsStep.times(index));
    const { lowerStake, profit } = evaluate(lowerOdds);
    rows.push({ lowerStake, profit, lowerOdds, isBaseOdds: index === trialStepsEachSide });
  }

  const baseRow = rows[trialStepsEachSide];
  return {
    adjustedUpperStake,
    recommendedLowerStake: baseRow.lowerStake,
    estimatedProfit: baseRow.profit,
    rows,
  };
}
