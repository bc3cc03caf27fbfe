import { expect, it } from 'vitest';

import { calculateThreeMarket } from '../src/calc/three-market';
import { calculateTwoMarket, type TwoMarketInput } from '../src/calc/two-market';
import { medianMicros } from './median';

const twoInput: TwoMarketInput = {
  upperStake: 1000,
  upperOdds: 0.95,
  lowerOdds: 0.9,
  upperRebatePercent: 1,
  lowerRebatePercent: 0.5,
  upperShare: 8,
  lowerShare: 6,
};

// The same two-way formula in plain doubles: the floor that exact arithmetic is measured against.
function twoMarketInDoubles(input: TwoMarketInput): number[] {
  const adjusted = (input.upperStake * input.upperShare) / input.lowerShare;
  const out: number[] = [];
  for (let i = 0; i <= 20; i += 1) {
    const odds = input.lowerOdds - 0.1 + 0.01 * i;
    const quotient = (adjusted * (Math.abs(input.upperOdds) + 1)) / (Math.abs(odds) + 1);
    const lowerStake = Math.sign(quotient) * Math.round(Math.abs(quotient) / 10) * 10;
    const upper = (input.upperStake * input.upperShare) / 10;
    const lower = (lowerStake * input.lowerShare) / 10;
    const rebate =
      upper * (input.upperRebatePercent / 100) + lower * (input.lowerRebatePercent / 100);
    let profit: number;
    if (input.upperOdds > 0 && odds > 0) profit = rebate + upper * input.upperOdds - lower;
    else if (odds < 0) profit = rebate + lower - upper;
    else profit = rebate + upper - lower;
    out.push(lowerStake, profit);
  }
  return out;
}

it('reports the engines against the double-precision floor', () => {
  let sink = 0;
  const floor = medianMicros(() => {
    sink += twoMarketInDoubles(twoInput).length;
  }, 31, 20_000);
  const two = medianMicros(() => {
    sink += calculateTwoMarket(twoInput).rows.length;
  });
  const three = medianMicros(() => {
    sink += calculateThreeMarket({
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
    }).minimumProfit.isZero()
      ? 1
      : 0;
  });
  console.log(`benchmark: calculateTwoMarket median ${two.toFixed(2)} µs per call`);
  console.log(`benchmark: calculateThreeMarket median ${three.toFixed(2)} µs per call`);
  console.log(`benchmark: two-way formula in doubles median ${floor.toFixed(3)} µs per call`);
  console.log(`benchmark: two-way exact / double floor = ${(two / floor).toFixed(1)}x (goal 150x)`);
  expect(sink).toBeGreaterThan(0);
});
