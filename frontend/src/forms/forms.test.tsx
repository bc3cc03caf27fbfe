import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';

import { defaultThreeMarketDraft, defaultTwoMarketDraft } from '../drafts/drafts';
import type { FieldErrors } from './form-parts';
import { ThreeMarketForm } from './ThreeMarketForm';
import { TwoMarketForm } from './TwoMarketForm';

function renderTwo(errors: FieldErrors = {}, form = defaultTwoMarketDraft) {
  const handlers = { onChange: vi.fn(), onSubmit: vi.fn(), onReset: vi.fn() };
  const view = render(<TwoMarketForm form={form} errors={errors} {...handlers} />);
  return { ...handlers, ...view };
}

function renderThree(errors: FieldErrors = {}, form = defaultThreeMarketDraft) {
  const handlers = { onChange: vi.fn(), onSubmit: vi.fn(), onReset: vi.fn() };
  const view = render(<ThreeMarketForm form={form} errors={errors} {...handlers} />);
  return { ...handlers, ...view };
}

// id, input key, section, label, suffix, min, max
type FieldRow = [string, string, string, string, string | null, string | null, string | null];

const twoFields: FieldRow[] = [
  ['upper-stake', 'upperStake', '投注金额', '平台A投注金额', '元', '0', null],
  ['upper-odds', 'upperOdds', '平台A', '赔率', null, null, null],
  ['upper-rebate', 'upperRebatePercent', '平台A', '返利', '%', '0', '100'],
  ['upper-share', 'upperShare', '平台A', '平台占成', '成', '0', '10'],
  ['lower-odds', 'lowerOdds', '平台B', '赔率', null, null, null],
  ['lower-rebate', 'lowerRebatePercent', '平台B', '返利', '%', '0', '100'],
  ['lower-share', 'lowerShare', '平台B', '平台占成', '成', '0', '10'],
];

const threeFields: FieldRow[] = [
  ['three-site-a-stake', 'siteAStake', '投注金额', '平台A投注金额', '元', '0', null],
  ['three-a-odds', 'siteAOdds', '平台A', '赔率', null, '0', null],
  ['three-a-rebate', 'siteARebatePercent', '平台A', '返利', '%', '0', '100'],
  ['three-a-share', 'siteAShare', '平台A', '平台占成', '成', '0', '10'],
  ['three-b-odds', 'siteBOdds', '平台B', '赔率', null, '0', null],
  ['three-b-rebate', 'siteBRebatePercent', '平台B', '返利', '%', '0', '100'],
  ['three-b-share', 'siteBShare', '平台B', '平台占成', '成', '0', '10'],
  ['three-c-odds', 'siteCOdds', '平台C', '赔率', null, '0', null],
  ['three-c-rebate', 'siteCRebatePercent', '平台C', '返利', '%', '0', '100'],
  ['three-c-share', 'siteCShare', '平台C', '平台占成', '成', '0', '10'],
];

describe.each([
  ['TwoMarketForm', renderTwo, twoFields, 'calculator-form', 'market-grid'],
  [
    'ThreeMarketForm',
    renderThree,
    threeFields,
    'calculator-form three-market-form',
    'market-grid three-market-grid',
  ],
] as const)('%s', (_name, renderForm, fields, formClass, gridClass) => {
  it('lays out its fields in order, each in its section with its label, unit and limits', () => {
    const { container } = renderForm();
    const form = container.querySelector('form') as HTMLFormElement;
    expect(form.className).toBe(formClass);
    expect(form.noValidate).toBe(true);
    expect(form.children[0].className).toBe('amount-section');
    expect(form.children[1].className).toBe(gridClass);
    expect(form.children[2].className).toBe('form-actions');

    const inputs = Array.from(container.querySelectorAll('input'));
    expect(inputs.map((input) => input.id)).toEqual(fields.map((row) => row[0]));
    for (const [id, , section, label, suffix, min, max] of fields) {
      const input = container.querySelector(`#${id}`) as HTMLInputElement;
      expect(input.closest('section')?.getAttribute('aria-label')).toBe(section);
      expect(container.querySelector(`label[for="${id}"]`)?.textContent).toBe(label);
      expect(input.nextElementSibling?.textContent ?? null).toBe(suffix);
      expect(input.getAttribute('min')).toBe(min);
      expect(input.getAttribute('max')).toBe(max);
    }
  });

  it('shows each input the draft text and the error held under its input key', () => {
    const errors = Object.fromEntries(fields.map(([, key]) => [key, `message of ${key}`]));
    const form = Object.fromEntries(fields.map(([, key], index) => [key, String(index + 1)]));
    const { container } = renderForm(errors, form as never);
    for (const [id, key] of fields) {
      const input = container.querySelector(`#${id}`) as HTMLInputElement;
      expect(input.value).toBe(form[key]);
      expect(document.getElementById(`${id}-error`)?.textContent).toBe(`message of ${key}`);
    }
  });

  it('reports an edit with the input key and the text', () => {
    const { container, onChange } = renderForm();
    for (const [id, key] of fields) {
      fireEvent.input(container.querySelector(`#${id}`) as Element, { target: { value: '7.5' } });
      expect(onChange).toHaveBeenLastCalledWith(key, '7.5');
    }
    expect(onChange).toHaveBeenCalledTimes(fields.length);
  });

  it('submits once, naming no input, on Enter, out-of-range values included', async () => {
    const user = userEvent.setup();
    const { container, onSubmit, onReset } = renderForm();
    const share = container.querySelectorAll('input')[3];
    fireEvent.input(share, { target: { value: '12' } });
    await user.type(share, '{Enter}');
    expect(onSubmit).toHaveBeenCalledExactlyOnceWith([]);
    expect(onReset).not.toHaveBeenCalled();
  });

  it('submits from the button and resets from the reset button without submitting', async () => {
    const user = userEvent.setup();
    const { onSubmit, onReset } = renderForm();
    const reset = screen.getByRole('button', { name: '重置输入' });
    expect(reset.getAttribute('type')).toBe('button');
    expect(reset.getAttribute('title')).toBe('重置输入');
    const icon = reset.querySelector('svg') as SVGElement;
    expect(icon.getAttribute('class')).toContain('lucide-rotate-ccw');
    expect(icon.getAttribute('width')).toBe('18');
    expect(icon.getAttribute('aria-hidden')).toBe('true');

    await user.click(reset);
    expect(onReset).toHaveBeenCalledOnce();
    expect(onSubmit).not.toHaveBeenCalled();

    await user.click(screen.getByRole('button', { name: '计算' }));
    expect(onSubmit).toHaveBeenCalledExactlyOnceWith([]);
  });

  it('names the inputs holding text that is no number, and reset empties those alone', async () => {
    const user = userEvent.setup();
    const { container, onSubmit, onReset } = renderForm();
    const inputs = container.querySelectorAll('input');
    inputs[0].value = '3';
    // The test DOM never reports such text itself; the browser tests type it for real.
    for (const index of [5, 1]) {
      inputs[index].value = '7';
      Object.defineProperty(inputs[index], 'validity', { value: { badInput: true } });
    }
    await user.click(screen.getByRole('button', { name: '计算' }));
    expect(onSubmit).toHaveBeenCalledExactlyOnceWith([fields[1][1], fields[5][1]]);

    await user.click(screen.getByRole('button', { name: '重置输入' }));
    expect(onReset).toHaveBeenCalledOnce();
    expect([inputs[0].value, inputs[1].value, inputs[5].value]).toEqual(['3', '', '']);
  });
});

describe('form errors', () => {
  it.each([
    ['upper-rebate', 'upperRebatePercent', renderTwo],
    ['three-c-share', 'siteCShare', renderThree],
  ] as const)('%s shows the message held under %s alone', (id, key, renderForm) => {
    const { container } = renderForm({ [key]: '范围错误' });
    expect(container.querySelectorAll('.field-error')).toHaveLength(1);
    expect(document.getElementById(`${id}-error`)?.textContent).toBe('范围错误');
    expect(document.getElementById(id)?.getAttribute('aria-invalid')).toBe('true');
  });

  it('shows nothing for an error record keyed by element id', () => {
    const { container } = renderTwo({ 'upper-rebate': '范围错误' });
    expect(container.querySelector('.field-error')).toBeNull();
  });
});

describe('platform badges', () => {
  it.each([
    ['TwoMarketForm', renderTwo, ['market-index', 'market-index lower']],
    ['ThreeMarketForm', renderThree, ['market-index', 'market-index lower', 'market-index third']],
  ] as const)('%s marks each platform with its badge', (_name, renderForm, classes) => {
    renderForm();
    const sections = screen.getAllByRole('region').filter((section) =>
      section.classList.contains('market-section'),
    );
    expect(sections).toHaveLength(classes.length);
    sections.forEach((section, index) => {
      const letter = 'ABC'[index];
      expect(section.getAttribute('aria-label')).toBe(`平台${letter}`);
      const badge = within(section).getByText(letter);
      expect(badge.className).toBe(classes[index]);
      expect(badge.getAttribute('aria-hidden')).toBe('true');
      expect(badge.previousElementSibling?.className).toBe('platform-label');
      expect(badge.parentElement?.className).toBe('market-heading');
    });
  });
});

describe('stored drafts', () => {
  it('shows an input empty when the draft lacks its key or holds text it cannot take', () => {
    const { container } = renderTwo({}, { upperStake: 'abc' } as never);
    expect((container.querySelector('#upper-stake') as HTMLInputElement).value).toBe('');
    expect((container.querySelector('#upper-share') as HTMLInputElement).value).toBe('');
  });
});
