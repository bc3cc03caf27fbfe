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

export interface ThreeMarketInput {
  siteAStake: number;
  siteAOdds: number;
  siteBOdds: number;
  siteCOdds: number;
  siteARebatePercent: number;
  siteBRebatePercent: number;
  siteCRebatePercent: number;
  siteAShare: number;
  siteBShare: number;
  siteCShare: number;
}

export type ThreeMarketKey = keyof ThreeMarketInput;

export interface ThreeMarketResult {
  siteAOdds: Decimal;
  siteBOdds: Decimal;
  siteCOdds: Decimal;
  recommendedSiteBStake: Decimal;
  recommendedSiteCStake: Decimal;
  siteAProfit: Decimal;
  siteBProfit: Decimal;
  siteCProfit: Decimal;
  minimumProfit: Decimal;
}

export class ThreeMarketValidationError extends Error {
  readonly issues: ValidationIssue[];

  constructor(issues: ValidationIssue[]) {
    super(validationFailureMessage);
    this.name = 'ThreeMarketValidationError';
    this.issues = issues;
  }
}

const oddsRange = '三门赔率必须大于 0';

const finiteRules: readonly FiniteRule<ThreeMarketKey>[] = [
  { field: 'siteAStake', message: messages.stakeMissing },
  { field: 'siteAOdds', message: '请输入有效的平台A赔率' },
  { field: 'siteBOdds', message: '请输入有效的平台B赔率' },
  { field: 'siteCOdds', message: '请输入有效的平台C赔率' },
  { field: 'siteARebatePercent', message: messages.rebateMissing },
  { field: 'siteBRebatePercent', message: messages.rebateMissing },
  { field: 'siteCRebatePercent', message: messages.rebateMissing },
  { field: 'siteAShare', message: messages.shareMissing },
  { field: 'siteBShare', message: messages.shareMissing },
  { field: 'siteCShare', message: messages.shareMissing },
];

const rangeRules: readonly RangeRule<ThreeMarketKey>[] = [
  { field: 'siteAStake', fails: notAboveZero, message: messages.stakeRange },
  { field: 'siteAOdds', fails: notAboveZero, message: oddsRange },
  { field: 'siteBOdds', fails: notAboveZero, message: oddsRange },
  { field: 'siteCOdds', fails: notAboveZero, message: oddsRange },
  { field: 'siteARebatePercent', fails: outsidePercent, message: messages.rebateRange },
  { field: 'siteBRebatePercent', fails: outsidePercent, message: messages.rebateRange },
  { field: 'siteCRebatePercent', fails: outsidePercent, message: messages.rebateRange },
  { field: 'siteAShare', fails: outsideShare, message: messages.shareRange },
  { field: 'siteBShare', fails: outsideShare, message: messages.shareRange },
  { field: 'siteCShare', fails: outsideShare, message: messages.shareRange },
];

export function validateThreeMarketInput(input: ThreeMarketInput): void {
  const issues = collectIssues(input, finiteRules, rangeRules);
  if (issues.length > 0) {
    throw new ThreeMarketValidationError(issues);
  }
}

/** The least value; of equal least values the first in list order. */
export function minimumOf(values: readonly Decimal[]): Decimal {
  let least = values[0];
  for (const value of values.slice(1)) {
    if (value.lt(least)) {
      least = value;
    }
  }
  return least;
}

/** Settles a validated input: the stakes on B and C and what each result wins. */
export function settleThreeMarket(input: ThreeMarketInput): ThreeMarketResult {
  const stake = toDecimal(input.siteAStake);
  const oddsA = toDecimal(input.siteAOdds);
  const oddsB = toDecimal(input.siteBOdds);
  const oddsC = toDecimal(input.siteCOdds);
  const shareA = toDecimal(input.siteAShare).div(10);
  const shareB = toDecimal(input.siteBShare).div(10);
  const shareC = toDecimal(input.siteCShare).div(10);

  const quotientB = stake.times(shareA).div(shareB).times(oddsA.plus(1)).div(oddsB.plus(1));
  const quotientC = stake.times(shareA).div(shareC).times(oddsA.plus(1)).div(oddsC.plus(1));
  const recommendedSiteBStake = roundStakeToTen(quotientB);
  const recommendedSiteCStake = roundStakeToTen(quotientC);

  // B's and C's weighted stakes come from the rounded stakes that the user will place.
  const weightedA = stake.times(shareA);
  const weightedB = recommendedSiteBStake.times(shareB);
  const weightedC = recommendedSiteCStake.times(shareC);

  // The percentages enter as numbers and are converted there by the same rule.
  const rebate = weightedA
    .times(input.siteARebatePercent)
    .div(100)
    .plus(weightedB.times(input.siteBRebatePercent).div(100))
    .plus(weightedC.times(input.siteCRebatePercent).div(100));

  const siteAProfit = rebate.plus(weightedA.times(oddsA)).minus(weightedB).minus(weightedC);
  const siteBProfit = rebate.plus(weightedB.times(oddsB)).minus(weightedA).minus(weightedC);
  const siteCProfit = rebate.plus(weightedC.times(oddsC)).minus(weightedA).minus(weightedB);

  return {
    siteAOdds: oddsA,
    siteBOdds: oddsB,
    siteCOdds: oddsC,
    recommendedSiteBStake,
    recommendedSiteCStake,
    siteAProfit,
    siteBProfit,
    siteCProfit,
    minimumProfit: minimumOf([siteAProfit, siteBProfit, siteCProfit]),
  };
}

export function calculateThreeMarket(input: ThreeMarketInput): ThreeMarketResult {
  validateThreeMarketInput(input);
  return settleThreeMarket(input);
}
