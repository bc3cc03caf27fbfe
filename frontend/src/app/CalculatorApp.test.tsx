import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';

import * as threeMarket from '../calc/three-market';
import * as twoMarket from '../calc/two-market';
import {
  defaultThreeMarketDraft,
  defaultTwoMarketDraft,
  threeMarketDraftKey,
  twoMarketDraftKey,
} from '../drafts/drafts';
import { CalculatorApp } from './CalculatorApp';

vi.mock('../calc/two-market', async (importOriginal) => {
  const actual = await importOriginal<typeof twoMarket>();
  return { ...actual, calculateTwoMarket: vi.fn(actual.calculateTwoMarket) };
});

vi.mock('../calc/three-market', async (importOriginal) => {
  const actual = await importOriginal<typeof threeMarket>();
  return { ...actual, calculateThreeMarket: vi.fn(actual.calculateThreeMarket) };
});

const writeText = vi.fn<(text: string) => Promise<void>>();

function setClipboard(clipboard: unknown) {
  Object.defineProperty(navigator, 'clipboard', { value: clipboard, configurable: true });
}

beforeEach(() => {
  writeText.mockReset().mockResolvedValue(undefined);
  setClipboard({ writeText });
});

afterEach(() => {
  vi.restoreAllMocks();
});

function edit(id: string, value: string) {
  fireEvent.input(document.getElementById(id) as HTMLElement, { target: { value } });
}

function inputValue(id: string) {
  return (document.getElementById(id) as HTMLInputElement).value;
}

function stored(key: string) {
  return window.localStorage.getItem(key);
}

function fillTwoMarket() {
  edit('upper-stake', '1230');
  edit('upper-odds', '0.9');
  edit('lower-odds', '0.9');
  edit('upper-rebate', '1');
  edit('lower-rebate', '0.5');
}

function fillThreeMarket() {
  edit('three-site-a-stake', '1000');
  edit('three-a-odds', '1.95');
  edit('three-b-odds', '3.4');
  edit('three-c-odds', '2.345');
  edit('three-a-rebate', '1.5');
  edit('three-b-rebate', '0');
  edit('three-c-rebate', '0');
  edit('three-c-share', '9');
}

const submit = () => fireEvent.click(screen.getByRole('button', { name: '计算' }));
const copyTwo = () => fireEvent.click(screen.getByRole('button', { name: '复制金额' }));
const errorOf = (id: string) => document.getElementById(`${id}-error`)?.textContent ?? null;
const statusText = () => screen.queryByRole('status')?.textContent ?? null;
const stakeShown = () => document.querySelector('.result-metrics dd')?.textContent ?? null;

describe('CalculatorApp', () => {
  it('opens on the two-way tab with the default drafts, and stores both right away', () => {
    const { container } = render(<CalculatorApp />);
    const [two, three] = screen.getAllByRole('tab');
    expect([two.textContent, two.getAttribute('aria-selected'), two.className]).toEqual([
      '两门',
      'true',
      'active',
    ]);
    expect([three.textContent, three.getAttribute('aria-selected'), three.className]).toEqual([
      '三门',
      'false',
      '',
    ]);
    expect(screen.getByRole('tablist', { name: '计算模式' }).className).toBe('mode-tabs');
    const shell = container.querySelector(
      '.app-shell > .desktop-titlebar + .announcement + main.main-content',
    );
    expect(shell).not.toBeNull();
    expect(screen.getByRole('region', { name: '计算器' }).className).toBe('workspace');
    expect(container.querySelector('.calculator-layout')?.children[0].tagName).toBe('FORM');
    expect(inputValue('upper-share')).toBe('10');
    expect(inputValue('upper-stake')).toBe('');
    expect(screen.getByText('等待输入')).toBeTruthy();
    expect(stored(twoMarketDraftKey)).toBe(JSON.stringify(defaultTwoMarketDraft));
    expect(stored(threeMarketDraftKey)).toBe(JSON.stringify(defaultThreeMarketDraft));
  });

  it('starts from stored drafts, used as they are', () => {
    const draft = { upperStake: '500', extra: 'kept' };
    window.localStorage.setItem(twoMarketDraftKey, JSON.stringify(draft));
    render(<CalculatorApp />);
    expect(inputValue('upper-stake')).toBe('500');
    expect(inputValue('upper-share')).toBe('');
    expect(stored(twoMarketDraftKey)).toBe(JSON.stringify(draft));
    edit('upper-share', '8');
    expect(stored(twoMarketDraftKey)).toBe('{"upperStake":"500","extra":"kept","upperShare":"8"}');
  });

  it('renders, edits, saves and validates a stored draft holding values of any shape', () => {
    const text =
      '{"upperStake":{"toString":0},"upperOdds":[{"toString":0}],"lowerOdds":{"valueOf":"1"},' +
      '"upperRebatePercent":null,"lowerRebatePercent":[[]],"upperShare":true,"lowerShare":7}';
    window.localStorage.setItem(twoMarketDraftKey, text);
    render(<CalculatorApp />);
    expect(screen.getByRole('tab', { name: '两门' })).toBeTruthy();
    expect(inputValue('upper-stake')).toBe('');
    expect(inputValue('lower-share')).toBe('7');
    expect(stored(twoMarketDraftKey)).toBe(text);

    submit();
    expect(errorOf('upper-stake')).toBe('请输入大于 0 的投注金额');
    expect(errorOf('upper-odds')).not.toBeNull();
    expect(errorOf('lower-odds')).not.toBeNull();
    expect(errorOf('upper-rebate')).toBeNull();
    expect(errorOf('upper-share')).toBeNull();

    edit('upper-stake', '1230');
    expect(JSON.parse(stored(twoMarketDraftKey) ?? '')).toMatchObject({ upperStake: '1230' });
    fireEvent.click(screen.getByRole('button', { name: '重置输入' }));
    expect(stored(twoMarketDraftKey)).toBe(JSON.stringify(defaultTwoMarketDraft));
  });

  it('stores every edit and takes several edits handled before one render', () => {
    render(<CalculatorApp />);
    act(() => {
      edit('upper-stake', '100');
      edit('lower-odds', '-0.5');
    });
    expect(JSON.parse(stored(twoMarketDraftKey) ?? '')).toEqual({
      ...defaultTwoMarketDraft,
      upperStake: '100',
      lowerOdds: '-0.5',
    });
  });

  it('copies the stake as bare digits and keeps the status while a resubmit shows its new result', async () => {
    render(<CalculatorApp />);
    fillTwoMarket();
    submit();
    copyTwo();
    expect(writeText).toHaveBeenCalledExactlyOnceWith('1230');
    await waitFor(() => expect(statusText()).toBe('平台B建议投注金额已复制。'));
    // The resubmit's result is told apart from the first one, so the panel must show the new record.
    const calculate = vi.mocked(twoMarket.calculateTwoMarket);
    const [input] = calculate.mock.lastCall ?? [];
    const next = calculate({ ...(input as twoMarket.TwoMarketInput), upperStake: 2460 });
    calculate.mockImplementationOnce(() => next);
    submit();
    expect(stakeShown()).toBe('2,460.00元');
    expect(statusText()).toBe('平台B建议投注金额已复制。');
  });

  it.each([
    ['no clipboard interface', () => setClipboard(undefined), '当前浏览器不支持复制。'],
    ['a refused write', () => writeText.mockRejectedValue(new Error('denied')), '复制失败，请手动选择结果。'],
    [
      'a write that throws at once',
      () =>
        writeText.mockImplementation(() => {
          throw new Error('denied');
        }),
      '复制失败，请手动选择结果。',
    ],
  ])('reports %s in the status line', async (_case, arrange, text) => {
    arrange();
    render(<CalculatorApp />);
    fillTwoMarket();
    submit();
    copyTwo();
    await waitFor(() => expect(statusText()).toBe(text));
    expect(stakeShown()).toBe('1,230.00元');
  });

  it('resets to the defaults, stores them, and a second reset writes nothing', () => {
    render(<CalculatorApp />);
    fillTwoMarket();
    edit('upper-share', '12');
    submit();
    edit('upper-share', '10');
    submit();
    edit('upper-share', '12');
    submit();
    expect(errorOf('upper-share')).not.toBeNull();

    const reset = screen.getByRole('button', { name: '重置输入' });
    fireEvent.click(reset);
    expect(inputValue('upper-stake')).toBe('');
    expect(inputValue('upper-share')).toBe('10');
    expect(document.querySelectorAll('.field-error')).toHaveLength(0);
    expect(screen.getByText('等待输入')).toBeTruthy();
    expect(stored(twoMarketDraftKey)).toBe(JSON.stringify(defaultTwoMarketDraft));

    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    fireEvent.click(reset);
    expect(setItem).not.toHaveBeenCalled();
  });

  it('keeps both modes across tab switches and copies a three-way stake', async () => {
    render(<CalculatorApp />);
    fillTwoMarket();
    submit();

    fireEvent.click(screen.getByRole('tab', { name: '三门' }));
    expect(screen.getByRole('tab', { name: '三门' }).getAttribute('aria-selected')).toBe('true');
    expect(document.querySelector('.calculator-layout')?.className).toBe(
      'calculator-layout three-calculator-layout',
    );
    expect(document.getElementById('upper-stake')).toBeNull();
    fillThreeMarket();
    submit();
    fireEvent.click(screen.getByRole('button', { name: '复制平台C金额' }));
    expect(writeText).toHaveBeenLastCalledWith('980');
    await waitFor(() => expect(statusText()).toBe('平台C建议投注金额已复制。'));

    fireEvent.click(screen.getByRole('tab', { name: '两门' }));
    expect(inputValue('upper-stake')).toBe('1230');
    expect(stakeShown()).toBe('1,230.00元');
    expect(statusText()).toBeNull();

    fireEvent.click(screen.getByRole('tab', { name: '三门' }));
    expect(inputValue('three-c-share')).toBe('9');
    expect(statusText()).toBe('平台C建议投注金额已复制。');
    fireEvent.click(screen.getByRole('button', { name: '复制平台B金额' }));
    expect(writeText).toHaveBeenLastCalledWith('670');
    await waitFor(() => expect(statusText()).toBe('平台B建议投注金额已复制。'));

    fireEvent.click(screen.getByRole('button', { name: '重置输入' }));
    expect(screen.getByText('等待输入')).toBeTruthy();
    expect(stored(threeMarketDraftKey)).toBe(JSON.stringify(defaultThreeMarketDraft));
    fireEvent.click(screen.getByRole('tab', { name: '两门' }));
    expect(stakeShown()).toBe('1,230.00元');
  });

  it('shows three-way field errors under their inputs', () => {
    render(<CalculatorApp />);
    fireEvent.click(screen.getByRole('tab', { name: '三门' }));
    edit('three-c-share', '12');
    submit();
    expect(errorOf('three-c-share')).toBe('平台占成范围为大于 0 至 10');
    expect(errorOf('three-a-odds')).toBe('三门赔率必须大于 0');
    edit('three-c-share', '9');
    expect(errorOf('three-c-share')).toBeNull();
    expect(errorOf('three-a-odds')).toBe('三门赔率必须大于 0');
  });
});

/** Makes a mode's next calculation fail other than by validation, or repeat the last result. */
function nextCalculation<Input, Result>(calculate: Mock<(input: Input) => Result>) {
  return {
    failOnce: () =>
      calculate.mockImplementationOnce(() => {
        throw new RangeError('unexpected');
      }),
    repeatOnce: () => {
      const last = calculate.mock.results.at(-1)?.value as Result;
      calculate.mockImplementationOnce(() => last);
    },
  };
}

// The twin handlers of the two modes, one row per mode.
const modes = [
  {
    mode: 'two-way',
    tab: '两门',
    fill: fillTwoMarket,
    copy: copyTwo,
    copied: '平台B建议投注金额已复制。',
    stake: '1,230.00元',
    rebate: 'upper-rebate',
    share: 'upper-share',
    ...nextCalculation(vi.mocked(twoMarket.calculateTwoMarket)),
  },
  {
    mode: 'three-way',
    tab: '三门',
    fill: fillThreeMarket,
    copy: () => fireEvent.click(screen.getByRole('button', { name: '复制平台C金额' })),
    copied: '平台C建议投注金额已复制。',
    stake: '670.00元',
    rebate: 'three-a-rebate',
    share: 'three-b-share',
    ...nextCalculation(vi.mocked(threeMarket.calculateThreeMarket)),
  },
] as const;

describe.each(modes)('CalculatorApp, $mode mode', (row) => {
  const { tab, fill, copy, copied, stake, rebate, share, failOnce, repeatOnce } = row;
  function open() {
    render(<CalculatorApp />);
    fireEvent.click(screen.getByRole('tab', { name: tab }));
  }

  it('keeps the earlier result beside new errors; typing clears one error and the status', async () => {
    open();
    fill();
    submit();
    expect(stakeShown()).toBe(stake);

    copy();
    await waitFor(() => expect(statusText()).toBe(copied));
    edit(rebate, '150');
    expect(statusText()).toBeNull();
    copy();
    await waitFor(() => expect(statusText()).toBe(copied));
    edit(share, '');
    submit();
    expect(errorOf(rebate)).toBe('返利比例范围为 0 至 100');
    expect(errorOf(share)).toBe('平台占成范围为大于 0 至 10');
    expect(stakeShown()).toBe(stake);

    copy();
    await waitFor(() => expect(statusText()).toBe(copied));
    submit();
    expect(statusText()).toBe(copied);
    edit(rebate, '1');
    expect(errorOf(rebate)).toBeNull();
    expect(errorOf(share)).toBe('平台占成范围为大于 0 至 10');
    expect(statusText()).toBeNull();
    expect(stakeShown()).toBe(stake);

    edit(share, '10');
    submit();
    expect(document.querySelectorAll('.field-error')).toHaveLength(0);
  });

  it('takes a field whose input holds text that is no number as no number, beside other issues', () => {
    open();
    fill();
    submit();
    // The test DOM never reports such text itself; the browser tests type it for real.
    const input = document.getElementById(rebate) as HTMLInputElement;
    Object.defineProperty(input, 'validity', { value: { badInput: true } });
    edit(share, '');
    submit();
    expect(errorOf(rebate)).toBe('请输入 0 至 100 的返利比例');
    expect(errorOf(share)).toBe('平台占成范围为大于 0 至 10');
    expect(stakeShown()).toBe(stake);
  });

  it('reports a failure other than validation in the status line of a shown result', () => {
    open();
    fill();
    submit();
    failOnce();
    submit();
    expect(statusText()).toBe('计算失败，请检查输入数据。');
    expect(stakeShown()).toBe(stake);
    edit(rebate, '2');
    expect(statusText()).toBeNull();
  });

  it('clears the status line on reset: a calculation afterwards shows no old copy line', async () => {
    open();
    fill();
    submit();
    copy();
    await waitFor(() => expect(statusText()).toBe(copied));
    fireEvent.click(screen.getByRole('button', { name: '重置输入' }));
    expect(screen.getByText('等待输入')).toBeTruthy();
    // Any edit would clear the line by itself, so the next calculation gives the same result on
    // the untouched default form.
    repeatOnce();
    submit();
    expect(stakeShown()).toBe(stake);
    expect(statusText()).toBeNull();
  });
});
