import type { Decimal } from '../calc/decimal';
import type { ThreeMarketResult } from '../calc/three-market';
import { formatAmount, formatOdds, profitClassName } from './format';
import { AmountText, ClipboardIcon, CopyStatus, EmptyResults, PanelHeading } from './panel-parts';

export type CopySite = 'B' | 'C';

export interface ThreeMarketResultsProps {
  result: ThreeMarketResult | null;
  copyStatus: string;
  onCopy: (site: CopySite) => void;
}

interface StakeMetricProps {
  site: CopySite;
  stake: Decimal;
  onCopy: (site: CopySite) => void;
}

function StakeMetric({ site, stake, onCopy }: StakeMetricProps) {
  const label = `复制平台${site}金额`;
  return (
    <div>
      <dt className="metric-heading">
        <span>{`平台${site}投注`}</span>
        <button
          type="button"
          className="metric-copy-button"
          aria-label={label}
          title={label}
          onClick={() => onCopy(site)}
        >
          <ClipboardIcon size={15} />
        </button>
      </dt>
      <dd>
        <AmountText amount={stake} />
      </dd>
    </div>
  );
}

export function ThreeMarketResults({ result, copyStatus, onCopy }: ThreeMarketResultsProps) {
  if (result === null) {
    return <EmptyResults sentence="填入平台A投注金额和三门参数后生成试算表。" />;
  }

  const minimumClass = profitClassName(result.minimumProfit);
  const settlements = [
    ['A赛果', result.siteAOdds, result.siteAProfit],
    ['B赛果', result.siteBOdds, result.siteBProfit],
    ['C赛果', result.siteCOdds, result.siteCProfit],
  ] as const;
  return (
    <section
      className="results-panel three-results-panel"
      aria-live="polite"
      aria-labelledby="three-result-heading"
    >
      <div className="results-header">
        <PanelHeading id="three-result-heading" title="三门建议投注" />
      </div>
      <CopyStatus text={copyStatus} />
      <dl className="result-metrics three-result-metrics">
        <StakeMetric site="B" stake={result.recommendedSiteBStake} onCopy={onCopy} />
        <StakeMetric site="C" stake={result.recommendedSiteCStake} onCopy={onCopy} />
        <div className={minimumClass}>
          <dt>最低可赢额</dt>
          <dd>
            <AmountText amount={result.minimumProfit} />
          </dd>
        </div>
      </dl>
      {minimumClass === 'positive-value' ? (
        <div className="arbitrage-status available">当前组合可打水</div>
      ) : (
        <div className="arbitrage-status unavailable">当前组合无打水空间</div>
      )}
      <div className="three-settlement-table">
        <table>
          <caption>三个赛果结算</caption>
          <thead>
            <tr>
              <th scope="col">赛果</th>
              <th scope="col">输入赔率</th>
              <th scope="col">可赢额</th>
            </tr>
          </thead>
          <tbody>
            {settlements.map(([head, odds, profit]) => (
              <tr key={head}>
                <th scope="row">{head}</th>
                <td>{formatOdds(odds)}</td>
                <td className={profitClassName(profit)}>{formatAmount(profit)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}
