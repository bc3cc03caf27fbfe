import type { ThreeMarketKey } from '../calc/three-market';
import type { ThreeMarketDraft } from '../drafts/drafts';
import {
  FormShell,
  MarketCard,
  platformFields,
  stakeField,
  StakeSection,
  type FieldErrors,
  type FieldSpec,
  type MarketFormProps,
} from './form-parts';

export type SiteLetter = 'A' | 'B' | 'C';

interface SiteFieldNames {
  odds: ThreeMarketKey;
  rebate: ThreeMarketKey;
  share: ThreeMarketKey;
}

export const siteFieldNames: Readonly<Record<SiteLetter, Readonly<SiteFieldNames>>> = {
  A: { odds: 'siteAOdds', rebate: 'siteARebatePercent', share: 'siteAShare' },
  B: { odds: 'siteBOdds', rebate: 'siteBRebatePercent', share: 'siteBShare' },
  C: { odds: 'siteCOdds', rebate: 'siteCRebatePercent', share: 'siteCShare' },
};

const siteFields = Object.fromEntries(
  (['A', 'B', 'C'] as const).map((site) => {
    const { odds, rebate, share } = siteFieldNames[site];
    return [site, platformFields(`three-${site.toLowerCase()}`, [odds, rebate, share], 0)];
  }),
) as Record<SiteLetter, FieldSpec<ThreeMarketKey>[]>;

export interface SiteSectionProps {
  site: SiteLetter;
  odds: string;
  rebate: string;
  share: string;
  errors: FieldErrors;
  onChange: (inputKey: ThreeMarketKey, value: string) => void;
}

export function SiteSection({ site, odds, rebate, share, errors, onChange }: SiteSectionProps) {
  const names = siteFieldNames[site];
  const texts = { [names.odds]: odds, [names.rebate]: rebate, [names.share]: share };
  return (
    <MarketCard
      site={site}
      fields={siteFields[site]}
      form={texts as Record<ThreeMarketKey, string>}
      errors={errors}
      onChange={onChange}
    />
  );
}

const stakeFields = [stakeField('three-site-a-stake', 'siteAStake')] as const;
const allFields = [...stakeFields, ...siteFields.A, ...siteFields.B, ...siteFields.C];

export function ThreeMarketForm({
  form,
  errors,
  onChange,
  onSubmit,
  onReset,
}: MarketFormProps<ThreeMarketDraft>) {
  return (
    <FormShell
      className="calculator-form three-market-form"
      fields={allFields}
      onSubmit={onSubmit}
      onReset={onReset}
    >
      <StakeSection fields={stakeFields} form={form} errors={errors} onChange={onChange} />
      <div className="market-grid three-market-grid">
        {(['A', 'B', 'C'] as const).map((site) => {
          const names = siteFieldNames[site];
          return (
            <SiteSection
              key={site}
              site={site}
              odds={form[names.odds]}
              rebate={form[names.rebate]}
              share={form[names.share]}
              errors={errors}
              onChange={onChange}
            />
          );
        })}
      </div>
    </FormShell>
  );
}
