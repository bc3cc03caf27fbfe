import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { Decimal } from '../calc/decimal';
import { calculateTwoMarket, type TwoMarketInput, type TwoMarketResult } from '../calc/two-market';
import { TwoMarketResults } from './TwoMarketResults';

const input: TwoMarketInput = {
  upperStake: 1230,
  upperOdds: 0.9,
  lowerOdds: 0.9,
  upperRebatePercent: 1,
  lowerRebatePercent: 0.5,
  upperShare: 10,
  lowerShare: 10,
};

function calculate(changes: Partial<TwoMarketInput> = {}): TwoMarketResult {
  return calculateTwoMarket({ ...input, ...changes });
}

function panel(result: TwoMarketResult | null, copyStatus = '') {
  return <TwoMarketResults result={result} copyStatus={copyStatus} onCopy={vi.fn()} />;
}

function bodyRows(container: HTMLElement) {
  return Array.from(container.querySelectorAll('tbody tr'));
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe('TwoMarketResults', () => {
  it('shows the waiting notice and never a status line without a result', () => {
    const { container } = render(
      <TwoMarketResults result={null} copyStatus="平台B建议投注金额已复制。" onCopy={vi.fn()} />,
    );
    const panel = container.firstElementChild as Element;
    expect(panel.className).toBe('results-panel empty-results');
    expect(panel.getAttribute('aria-live')).toBe('polite');
    expect(panel.hasAttribute('aria-labelledby')).toBe(false);
    expect(Array.from(panel.children).map((child) => child.textContent)).toEqual([
      '计算结果',
      '等待输入',
      '填入平台A投注金额和两边盘口参数后生成试算表。',
    ]);
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.queryByRole('button')).toBeNull();
    expect(screen.queryByRole('table')).toBeNull();
  });

  it('shows the metrics, the status line and a trial table with the base row marked', () => {
    const { container } = render(
      <TwoMarketResults result={calculate()} copyStatus="复制失败，请手动选择结果。" onCopy={vi.fn()} />,
    );
    expect(screen.getByRole('region', { name: '建议投注与可赢额' }).className).toBe('results-panel');
    expect(screen.getByRole('status').textContent).toBe('复制失败，请手动选择结果。');
    expect(screen.getByRole('status').className).toBe('copy-status');

    const metrics = Array.from(container.querySelectorAll('.result-metrics > div'));
    expect(metrics.map((item) => [item.className, item.textContent])).toEqual([
      ['', '建议平台B投注1,230.00元'],
      ['negative-value', '可赢额-104.55元'],
      ['', '占成调整后上盘1,230.00元'],
    ]);

    const table = screen.getByRole('table', { name: '下盘赔率试算表' });
    expect(within(table).getAllByRole('columnheader').map((cell) => cell.textContent)).toEqual([
      '下盘赔率',
      '建议投注',
      '可赢额',
    ]);
    const rows = bodyRows(container);
    expect(rows).toHaveLength(21);
    expect(rows.filter((row) => row.className === 'selected-row')).toEqual([rows[10]]);
    expect(rows.filter((row) => row.className === '')).toHaveLength(20);
    expect(Array.from(rows[10].children).map((cell) => cell.textContent)).toEqual([
      '0.90',
      '1,230.00',
      '-104.55',
    ]);
    expect(rows[10].children[2].className).toBe('negative-value');
  });

  it('gives an amount won of exactly 0 the positive class', () => {
    const result = { ...calculate(), estimatedProfit: new Decimal(0) };
    const { container } = render(panel(result));
    expect(container.querySelector('.result-metrics > div:nth-child(2)')?.className).toBe(
      'positive-value',
    );
    expect(screen.queryByRole('status')).toBeNull();
  });

  it.each([
    ['0.05', '-0.05', '0.05', '0.15', '0.00'],
    ['1.955', '1.86', '1.96', '2.06', '1.91'],
  ])('rounds the odds of lower odds %s for display', (lowerOdds, first, base, last, sixth) => {
    const { container } = render(
      <TwoMarketResults
        result={calculate({ lowerOdds: Number(lowerOdds) })}
        copyStatus=""
        onCopy={vi.fn()}
      />,
    );
    const odds = bodyRows(container).map((row) => row.children[0].textContent);
    expect(odds[0]).toBe(first);
    expect(odds[10]).toBe(base);
    expect(odds[20]).toBe(last);
    expect(odds[5]).toBe(sixth);
  });

  it('shows all 21 rows, without key clashes, for odds whose texts repeat', () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const huge = calculate({ lowerOdds: 1e24 });
    const keys = huge.rows.map((row) => row.lowerOdds.toString());
    expect(new Set(keys).size).toBeLessThan(21);
    const { container, rerender } = render(
      <TwoMarketResults result={huge} copyStatus="" onCopy={vi.fn()} />,
    );
    expect(bodyRows(container)).toHaveLength(21);
    rerender(panel(calculate({ lowerOdds: 1e22 })));
    expect(bodyRows(container)).toHaveLength(21);
    rerender(<TwoMarketResults result={calculate()} copyStatus="" onCopy={vi.fn()} />);
    expect(bodyRows(container).map((row) => row.children[0].textContent)[10]).toBe('0.90');
    expect(bodyRows(container)).toHaveLength(21);
    expect(consoleError).not.toHaveBeenCalled();
  });

  it('calls onCopy with no arguments from its copy button', async () => {
    const onCopy = vi.fn();
    render(<TwoMarketResults result={calculate()} copyStatus="" onCopy={onCopy} />);
    const button = screen.getByRole('button', { name: '复制金额' });
    expect(button.getAttribute('title')).toBe('复制金额');
    expect(button.className).toBe('icon-button');
    expect(button.querySelector('svg')?.getAttribute('class')).toContain('lucide-clipboard');
    expect(button.querySelector('svg')?.getAttribute('width')).toBe('18');
    await userEvent.click(button);
    await userEvent.click(button);
    expect(onCopy).toHaveBeenCalledTimes(2);
    expect(onCopy).toHaveBeenCalledWith();
  });

  describe('centring the base row', () => {
    // jsdom has no layout: give the wrapper and the rows fixed sizes, put every body row at its own
    // offset below a 40-pixel head, and record scrollTop writes.
    const headHeight = 40;
    const rowHeight = 41;
    function fakeLayout() {
      const writes: number[] = [];
      vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (
        this: HTMLElement,
      ) {
        return this.classList.contains('trial-table-wrap') ? 395 : rowHeight;
      });
      vi.spyOn(HTMLElement.prototype, 'offsetTop', 'get').mockImplementation(function (
        this: HTMLElement,
      ) {
        const row = this as HTMLTableRowElement;
        return row.parentElement?.tagName === 'TBODY' ? headHeight + row.sectionRowIndex * rowHeight : 0;
      });
      vi.spyOn(Element.prototype, 'scrollTop', 'set').mockImplementation((value: number) => {
        writes.push(value);
      });
      return writes;
    }

    it('runs on mount and for each new result record, not for a status change', () => {
      const writes = fakeLayout();
      const first = calculate();
      const { rerender } = render(panel(first));
      // The eleventh row, the base row, sits in the middle of the wrapper's visible height.
      expect(writes).toEqual([headHeight + 10 * rowHeight - (395 - rowHeight) / 2]);

      rerender(<TwoMarketResults result={first} copyStatus="平台B建议投注金额已复制。" onCopy={vi.fn()} />);
      expect(writes).toHaveLength(1);

      rerender(<TwoMarketResults result={calculate()} copyStatus="" onCopy={vi.fn()} />);
      expect(writes).toHaveLength(2);
    });

    it('does nothing without a result', () => {
      const writes = fakeLayout();
      const { rerender } = render(panel(calculate()));
      rerender(<TwoMarketResults result={null} copyStatus="" onCopy={vi.fn()} />);
      expect(writes).toHaveLength(1);
    });
  });
});
