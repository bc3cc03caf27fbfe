import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

import { NumberField, type NumberFieldProps } from './NumberField';

function renderField(props: Partial<NumberFieldProps> = {}) {
  const onChange = vi.fn();
  const all: NumberFieldProps = {
    id: 'upper-stake',
    label: '平台A投注金额',
    value: '',
    onChange,
    ...props,
  };
  const view = render(<NumberField {...all} />);
  const input = screen.getByLabelText('平台A投注金额') as HTMLInputElement;
  const rerender = (next: Partial<NumberFieldProps>) =>
    view.rerender(<NumberField {...all} {...next} />);
  return { input, onChange, rerender, container: view.container };
}

/** Records every write of the element's value, passing it on. */
function recordWrites(input: HTMLInputElement) {
  const writes = vi.fn();
  const setter = Object.getOwnPropertyDescriptor(
    HTMLInputElement.prototype,
    'value',
  ) as PropertyDescriptor;
  Object.defineProperty(input, 'value', {
    configurable: true,
    get: () => (setter.get as () => string).call(input),
    set: (text: string) => {
      writes(text);
      (setter.set as (text: string) => void).call(input, text);
    },
  });
  return writes;
}

describe('NumberField', () => {
  it('renders a labelled number input with its unit hidden from assistive technology', () => {
    const { input, container } = renderField({ suffix: '元', min: 0, value: '1000' });
    expect(input.id).toBe('upper-stake');
    expect(input.type).toBe('number');
    expect(input.getAttribute('inputmode')).toBe('decimal');
    expect(input.getAttribute('step')).toBe('any');
    expect(input.getAttribute('min')).toBe('0');
    expect(input.hasAttribute('max')).toBe(false);
    expect(input.value).toBe('1000');
    const unit = container.querySelector('.input-shell span');
    expect(unit?.textContent).toBe('元');
    expect(unit?.getAttribute('aria-hidden')).toBe('true');
    expect(unit?.className).toBe('');
  });

  it.each([undefined, ''])('renders no unit for the suffix %j', (suffix) => {
    const { container } = renderField({ suffix });
    expect(container.querySelector('.input-shell span')).toBeNull();
  });

  it('shows an error with its classes and aria, and drops them once the error is gone', () => {
    const { input, container, rerender } = renderField({ error: '投注金额必须大于 0' });
    expect(container.firstElementChild?.className).toBe('number-field has-error');
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(input.getAttribute('aria-describedby')).toBe('upper-stake-error');
    const message = container.querySelector('p.field-error');
    expect(message?.id).toBe('upper-stake-error');
    expect(message?.textContent).toBe('投注金额必须大于 0');
    expect(message?.previousElementSibling?.className).toBe('input-shell');

    for (const error of [undefined, null, '']) {
      rerender({ error });
      expect(container.firstElementChild?.className).toBe('number-field');
      expect(input.getAttribute('aria-invalid')).toBe('false');
      expect(input.hasAttribute('aria-describedby')).toBe(false);
      expect(container.querySelector('.field-error')).toBeNull();
    }
  });

  it.each(['007', '1.500', '1e3', '-0.25'])('reports the typed value %j unchanged', (text) => {
    const { input, onChange } = renderField();
    fireEvent.input(input, { target: { value: text } });
    expect(onChange).toHaveBeenCalledExactlyOnceWith(text);
  });

  it('reports the empty text once when the input stops holding a number', () => {
    const { input, onChange } = renderField({ value: '5' });
    fireEvent.input(input, { target: { value: '-' } });
    expect(input.value).toBe('');
    expect(onChange).toHaveBeenCalledExactlyOnceWith('');
  });

  it('reports nothing for an edit that leaves the value as it was', () => {
    const { input, onChange } = renderField({ value: '' });
    fireEvent.input(input, { target: { value: '-' } });
    fireEvent.input(input, { target: { value: '' } });
    expect(onChange).not.toHaveBeenCalled();
  });

  it('writes a new value from the draft and leaves the element alone when they agree', () => {
    const { input, rerender } = renderField({ value: '5' });
    rerender({ value: '10' });
    expect(input.value).toBe('10');

    const writes = recordWrites(input);
    rerender({ value: '10', error: '返利比例范围为 0 至 100' });
    expect(writes).not.toHaveBeenCalled();
    rerender({ value: '12' });
    expect(writes).toHaveBeenCalledExactlyOnceWith('12');
  });

  // Only a stored draft can hold a value that is not a text.
  it.each([
    ['a text', '5', '5'],
    ['null', null, ''],
    ['a number', 12.5, '12.5'],
    ['a list', ['42'], '42'],
    ['true', true, ''],
    ['an object', {}, ''],
    ['an object whose toString is not a function', JSON.parse('{"toString":0}'), ''],
    ['a list holding such an object', JSON.parse('[{"toString":0}]'), ''],
  ])('shows the stored value %s as a number input holds it', (_case, value, shown) => {
    const { input } = renderField({ value: value as string });
    expect(input.value).toBe(shown);
  });

  it.each([
    ['the empty text', ''],
    ['null', null],
    ['an object whose toString is not a function', JSON.parse('{"toString":0}')],
  ])('keeps half-typed text over a re-render when the stored value is %s', (_case, value) => {
    const { input, rerender } = renderField({ value: value as string });
    const writes = recordWrites(input);
    // A lone "-" typed into the input reads as the empty text; writing anything would erase it.
    fireEvent.input(input, { target: { value: '-' } });
    writes.mockClear();
    rerender({ value: value as string, error: '请输入大于 0 的投注金额' });
    expect(writes).not.toHaveBeenCalled();
  });

  it('leaves the element as it is when the draft has no value for it', () => {
    const { input, rerender } = renderField({ value: '3' });
    rerender({ value: undefined });
    expect(input.value).toBe('3');
  });

  it('calls the newest handler after a re-render', () => {
    const { input, onChange, rerender } = renderField();
    const next = vi.fn();
    rerender({ onChange: next });
    fireEvent.input(input, { target: { value: '2' } });
    expect(onChange).not.toHaveBeenCalled();
    expect(next).toHaveBeenCalledExactlyOnceWith('2');
  });
});
