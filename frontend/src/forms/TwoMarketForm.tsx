import type { TwoMarketDraft } from '../drafts/drafts';
import {
  FormShell,
  MarketCard,
  platformFields,
  stakeField,
  StakeSection,
  type MarketFormProps,
} from './form-parts';

const stakeFields = [stakeField('upper-stake', 'upperStake')] as const;
const upperFields = platformFields('upper', ['upperOdds', 'upperRebatePercent', 'upperShare']);
const lowerFields = platformFields('lower', ['lowerOdds', 'lowerRebatePercent', 'lowerShare']);
const allFields = [...stakeFields, ...upperFields, ...lowerFields];

export function TwoMarketForm({
  form,
  errors,
  onChange,
  onSubmit,
  onReset,
}: MarketFormProps<TwoMarketDraft>) {
  const fieldProps = { form, errors, onChange };
  return (
    <FormShell
      className="calculator-form"
      fields={allFields}
      onSubmit={onSubmit}
      onReset={onReset}
    >
      <StakeSection fields={stakeFields} {...fieldProps} />
      <div className="market-grid">
        <MarketCard site="A" fields={upperFields} {...fieldProps} />
        <MarketCard site="B" fields={lowerFields} {...fieldProps} />
      </div>
    </FormShell>
  );
}
