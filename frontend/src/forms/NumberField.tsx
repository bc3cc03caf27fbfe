import { useEffect, useLayoutEffect, useRef } from 'react';

import { draftValueToText } from '../drafts/draft-values';

export interface NumberFieldProps {
  id: string;
  label: string;
  value: string | undefined;
  onChange: (value: string) => void;
  error?: string | null;
  suffix?: string;
  min?: number;
  max?: number;
}

export function NumberField(props: NumberFieldProps) {
  const { id, label, value, onChange, error, suffix, min, max } = props;
  const inputRef = useRef<HTMLInputElement>(null);
  // The element's value as last written or reported, so that an edit which leaves it as it was
  // (a first "-" in an empty number input) reports nothing.
  const shownValue = useRef('');
  const onChangeRef = useRef(onChange);
  const hasError = typeof error === 'string' && error !== '';
  const errorId = `${id}-error`;

  useLayoutEffect(() => {
    onChangeRef.current = onChange;
    const input = inputRef.current;
    // A stored draft may hold a value that is not a text; it is compared and written as its text.
    const text = draftValueToText(value);
    // Writing only on a difference keeps half-typed text (a lone "-" reads as "") on screen.
    if (input !== null && text !== undefined && input.value !== text) {
      input.value = text;
    }
    if (input !== null) {
      shownValue.current = input.value;
    }
  });

  useEffect(() => {
    const input = inputRef.current;
    if (input === null) {
      return undefined;
    }
    const report = () => {
      if (input.value !== shownValue.current) {
        shownValue.current = input.value;
        onChangeRef.current(input.value);
      }
    };
    input.addEventListener('input', report);
    return () => input.removeEventListener('input', report);
  }, []);

  return (
    <div className={hasError ? 'number-field has-error' : 'number-field'}>
      <label htmlFor={id}>{label}</label>
      <div className="input-shell">
        <input
          ref={inputRef}
          id={id}
          type="number"
          inputMode="decimal"
          step="any"
          min={min}
          max={max}
          aria-invalid={hasError ? 'true' : 'false'}
          aria-describedby={hasError ? errorId : undefined}
        />
        {suffix !== undefined && suffix !== '' && <span aria-hidden="true">{suffix}</span>}
      </div>
      {hasError && (
        <p className="field-error" id={errorId}>
          {error}
        </p>
      )}
    </div>
  );
}
