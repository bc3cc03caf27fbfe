import { RotateCcw } from 'lucide-react';
import type { FormEvent, MouseEvent, ReactNode } from 'react';

import { NumberField } from './NumberField';

/** Field errors: input key to the message shown under that key's input. */
export type FieldErrors = Readonly<Partial<Record<string, string | null>>>;

export interface MarketFormProps<Draft> {
  form: Readonly<Draft>;
  errors: FieldErrors;
  onChange: (inputKey: keyof Draft & string, value: string) => void;
  /** Told the keys of the inputs that hold text they cannot read as a number, in form order. */
  onSubmit: (unreadable: readonly (keyof Draft & string)[]) => void;
  onReset: () => void;
}

export interface FieldSpec<Key extends string> {
  id: string;
  name: Key;
  label: string;
  suffix?: string;
  min?: number;
  max?: number;
}

export function stakeField<Key extends string>(id: string, name: Key): FieldSpec<Key> {
  return { id, name, label: '平台A投注金额', suffix: '元', min: 0 };
}

/** The odds, rebate and share fields of one platform, in this order. */
export function platformFields<Key extends string>(
  idStem: string,
  names: readonly [odds: Key, rebate: Key, share: Key],
  oddsMin?: number,
): FieldSpec<Key>[] {
  return [
    { id: `${idStem}-odds`, name: names[0], label: '赔率', min: oddsMin },
    { id: `${idStem}-rebate`, name: names[1], label: '返利', suffix: '%', min: 0, max: 100 },
    { id: `${idStem}-share`, name: names[2], label: '平台占成', suffix: '成', min: 0, max: 10 },
  ];
}

interface DraftFieldsProps<Key extends string> {
  fields: readonly FieldSpec<Key>[];
  form: Readonly<Record<Key, string>>;
  errors: FieldErrors;
  onChange: (inputKey: Key, value: string) => void;
}

export function DraftFields<Key extends string>({
  fields,
  form,
  errors,
  onChange,
}: DraftFieldsProps<Key>) {
  return fields.map(({ name, ...field }) => (
    <NumberField
      key={field.id}
      {...field}
      value={form[name]}
      error={errors[name]}
      onChange={(value) => onChange(name, value)}
    />
  ));
}

export function StakeSection<Key extends string>(props: DraftFieldsProps<Key>) {
  return (
    <section className="amount-section" aria-label="投注金额">
      <DraftFields {...props} />
    </section>
  );
}

const badgeClasses: Readonly<Record<string, string>> = {
  A: 'market-index',
  B: 'market-index lower',
};

interface MarketCardProps<Key extends string> extends DraftFieldsProps<Key> {
  site: string;
}

export function MarketCard<Key extends string>({ site, ...fieldProps }: MarketCardProps<Key>) {
  return (
    <section className="market-section" aria-label={`平台${site}`}>
      <div className="market-heading">
        <span className="platform-label">平台</span>
        <span className={badgeClasses[site] ?? 'market-index third'} aria-hidden="true">
          {site}
        </span>
      </div>
      <div className="field-grid">
        <DraftFields {...fieldProps} />
      </div>
    </section>
  );
}

interface FormShellProps<Key extends string> {
  className: string;
  fields: readonly FieldSpec<Key>[];
  onSubmit: (unreadable: readonly Key[]) => void;
  onReset: () => void;
  children: ReactNode;
}

// While a number input holds text that is no number, its value is the empty text, which the draft
// cannot tell from an empty field; only the live input knows.
function inputsHoldingNoNumber<Key extends string>(
  form: HTMLFormElement | null,
  fields: readonly FieldSpec<Key>[],
): [Key, HTMLInputElement][] {
  const found: [Key, HTMLInputElement][] = [];
  for (const { id, name } of fields) {
    const input = form?.elements.namedItem(id);
    if (input instanceof HTMLInputElement && input.validity.badInput) {
      found.push([name, input]);
    }
  }
  return found;
}

export function FormShell<Key extends string>({
  className,
  fields,
  onSubmit,
  onReset,
  children,
}: FormShellProps<Key>) {
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    onSubmit(inputsHoldingNoNumber(event.currentTarget, fields).map(([name]) => name));
  };
  const reset = (event: MouseEvent<HTMLButtonElement>) => {
    // The draft holds the empty text for such an input already, so the default draft alone would
    // leave its text on screen.
    for (const [, input] of inputsHoldingNoNumber(event.currentTarget.form, fields)) {
      input.value = '';
    }
    onReset();
  };
  return (
    <form className={className} noValidate onSubmit={submit}>
      {children}
      <div className="form-actions">
        <button type="submit" className="primary-button">
          计算
        </button>
        <button
          type="button"
          className="icon-button"
          aria-label="重置输入"
          title="重置输入"
          onClick={reset}
        >
          <RotateCcw size={18} aria-hidden="true" />
        </button>
      </div>
    </form>
  );
}
