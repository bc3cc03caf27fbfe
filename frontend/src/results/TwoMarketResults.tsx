import { useLayoutEffect, useRef } from 'react';

import type { TrialRow, TwoMarketResult } from '../calc/two-market';
import { formatAmount, formatOdds, profitClassName } from './format';
import { AmountText, ClipboardIcon, CopyStatus, EmptyResults, PanelHeading } from './panel-parts';

export interface TwoMarketResultsProps {
  result: TwoMarketResult | null;
  copyStatus: string;
  onCopy: () => void;
}

// Row keys are the odds' texts; from 10^22 on, 24 digits cannot tell neighbouring odds apart, so a
// repeated text is told apart by its position.
function rowKeys(rows: readonly TrialRow[]): string[] {
  const seen = new Set<string>();
  return rows.map((row, index) => {
    const text = row.lowerOdds.toString();
    if (seen.has(text)) {
      return `${text}#${index}`;
    }
    seen.add(text);
    return text;
  });
}

export function TwoMarketResults({ result, copyStatus, onCopy }: TwoMarketResultsProps) {
  const wrapRef = useRef<HTMLDivElement>(null);
  const baseRowRef = useRef<HTMLTableRowElement>(null);

  // Runs after a mount and after each new result record, never for a status change or an edit.
  useLayoutEffect(() => {
    const wrap = wrapRef.current;
    const baseRow = baseRowRef.current;
    if (wrap !== null && baseRow !== null) {
      wrap.scrollTop = baseRow.offsetTop - (wrap.clientHeight - baseRow.clientHeight) / 2;
    }
  }, [result]);

  if (result === null) {
    return <EmptyResults sentence="填入平台A投注金额和两边盘口参数后生成试算表。" />;
  }

  const keys = rowKeys(result.rows);
  return (
    <section className="results-panel" aria-live="polite" aria-labelledby="result-heading">
      <div className="results-header">
        <PanelHeading id="result-heading" title="建议投注与可赢额" />
        <button
          type="button"
          className="icon-button"
          aria-label="复制金额"
          title="复制金额"
          onClick={() => onCopy()}
        >
          <ClipboardIcon size={18} />
        </button>
      </div>
      <CopyStatus text={copyStatus} />
      <dl className="result-metrics">
        <div>
          <dt>建议平台B投注</dt>
          <dd>
            <AmountText amount={result.recommendedLowerStake} />
          </dd>
        </div>
        <div className={profitClassName(result.estimatedProfit)}>
          <dt>可赢额</dt>
          <dd>
            <AmountText amount={result.estimatedProfit} />
          </dd>
        </div>
        <div>
          <dt>占成调整后上盘</dt>
          <dd>
            <AmountText amount={result.adjustedUpperStake} />
          </dd>
        </div>
      </dl>
      <div className="trial-table-wrap" ref={wrapRef}>
        <table>
          <caption>下盘赔率试算表</caption>
          <thead>
            <tr>
              <th scope="col">下盘赔率</th>
              <th scope="col">建议投注</th>
              <th scope="col">可赢额</th>
            </tr>
          </thead>
          <tbody>
            {result.rows.map((row, index) => (
              <tr
                key={keys[index]}
                className={row.isBaseOdds ? 'selected-row' : ''}
                ref={row.isBaseOdds ? baseRowRef : undefined}
              >
                <td>{formatOdds(row.lowerOdds)}</td>
                <td>{formatAmount(row.lowerStake)}</td>
                <td className={profitClassName(row.profit)}>{formatAmount(row.profit)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}
