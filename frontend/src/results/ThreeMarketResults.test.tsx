import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';

import { Decimal } from '../calc/decimal';
import { calculateThreeMarket, type ThreeMarketResult } from '../calc/three-market';
import { ThreeMarketResults } from './ThreeMarketResults';

const base = calculateThreeMarket({
  siteAStake: 1000,
  siteAOdds: 1.95,
  siteBOdds: 3.4,
  siteCOdds: 2.345,
  siteARebatePercent: 1.5,
  siteBRebatePercent: 0,
  siteCRebatePercent: 0,
  siteAShare: 10,
  siteBShare: 10,
  siteCShare: 9,
});

function renderPanel(result: ThreeMarketResult | null, copyStatus = '', onCopy = vi.fn()) {
  const view = render(
    <ThreeMarketResults result={result} copyStatus={copyStatus} onCopy={onCopy} />,
  );
  return { ...view, onCopy };
}

describe('ThreeMarketResults', () => {
  it('shows the waiting notice and never a status line without a result', () => {
    const { container } = renderPanel(null, '平台C建议投注金额已复制。');
    const panel = container.firstElementChild as Element;
    expect(panel.className).toBe('results-panel empty-results');
    expect(panel.textContent).toBe('计算结果等待输入填入平台A投注金额和三门参数后生成试算表。');
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('shows the stakes, the smallest amount won, the verdict and the settlement table', () => {
    const { container } = renderPanel(base, '计算失败，请检查输入数据。');
    const panel = screen.getByRole('region', { name: '三门建议投注' });
    expect(panel.className).toBe('results-panel three-results-panel');
    expect(container.querySelector('.results-header')?.children).toHaveLength(1);
    expect(screen.getByRole('status').textContent).toBe('计算失败，请检查输入数据。');

    const metrics = Array.from(container.querySelectorAll('.three-result-metrics > div'));
    expect(metrics.map((item) => item.querySelector('dd')?.textContent)).toEqual([
      '670.00元',
      '980.00元',
      `${base.minimumProfit.toNumber().toFixed(2)}元`,
    ]);
    expect(metrics[0].querySelector('dt')?.className).toBe('metric-heading');
    expect(metrics[2].querySelector('dt')?.className).toBe('');
    expect(metrics[2].querySelector('dt')?.textContent).toBe('最低可赢额');

    const table = screen.getByRole('table', { name: '三个赛果结算' });
    const rows = within(table).getAllByRole('row').slice(1);
    expect(rows.map((row) => within(row).getByRole('rowheader').textContent)).toEqual([
      'A赛果',
      'B赛果',
      'C赛果',
    ]);
    expect(rows.map((row) => row.querySelectorAll('td')[0].textContent)).toEqual([
      '1.95',
      '3.40',
      '2.35',
    ]);
  });

  it.each([
    ['0', 'positive-value', 'available', '当前组合可打水', '0.00'],
    ['-0.001', 'negative-value', 'unavailable', '当前组合无打水空间', '-0.00'],
  ])('a smallest amount won of %s', (minimum, metricClass, verdictClass, verdict, shown) => {
    const { container } = renderPanel({ ...base, minimumProfit: new Decimal(minimum) });
    const metric = container.querySelector('.three-result-metrics > div:nth-child(3)') as Element;
    expect(metric.className).toBe(metricClass);
    expect(metric.querySelector('dd')?.textContent).toBe(`${shown}元`);
    const status = container.querySelector('.arbitrage-status') as Element;
    expect(status.className).toBe(`arbitrage-status ${verdictClass}`);
    expect(status.textContent).toBe(verdict);
  });

  it('marks each amount won in the table by its sign', () => {
    const result = {
      ...base,
      siteAProfit: new Decimal('12.5'),
      siteBProfit: new Decimal('0'),
      siteCProfit: new Decimal('-3'),
    };
    const { container } = renderPanel(result);
    const cells = Array.from(container.querySelectorAll('tbody tr td:last-child'));
    expect(cells.map((cell) => [cell.textContent, cell.className])).toEqual([
      ['12.50', 'positive-value'],
      ['0.00', 'positive-value'],
      ['-3.00', 'negative-value'],
    ]);
  });

  it('copies each stake through its own button, a stake of 0 included', async () => {
    const { onCopy } = renderPanel({ ...base, recommendedSiteCStake: new Decimal(0) });
    expect(screen.getByRole('button', { name: '复制平台C金额' }).closest('div')?.textContent).toBe(
      '平台C投注0.00元',
    );
    for (const site of ['B', 'C'] as const) {
      const button = screen.getByRole('button', { name: `复制平台${site}金额` });
      expect(button.getAttribute('title')).toBe(`复制平台${site}金额`);
      expect(button.className).toBe('metric-copy-button');
      expect(button.querySelector('svg')?.getAttribute('width')).toBe('15');
      await userEvent.click(button);
      expect(onCopy).toHaveBeenLastCalledWith(site);
    }
    expect(onCopy).toHaveBeenCalledTimes(2);
  });
});
