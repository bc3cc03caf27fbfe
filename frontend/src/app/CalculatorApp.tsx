import { useEffect, useState } from 'react';

import {
  AnnouncementBanner,
  announcementApiBase,
  defaultAnnouncement,
  subscribeAnnouncements,
  type Announcement,
} from '../announcements';
import {
  calculateThreeMarket,
  ThreeMarketValidationError,
  type ThreeMarketKey,
  type ThreeMarketResult,
} from '../calc/three-market';
import {
  calculateTwoMarket,
  TwoMarketValidationError,
  type TwoMarketKey,
  type TwoMarketResult,
} from '../calc/two-market';
import type { ValidationIssue } from '../calc/validation';
import {
  defaultThreeMarketDraft,
  defaultTwoMarketDraft,
  loadThreeMarketDraft,
  loadTwoMarketDraft,
  saveThreeMarketDraft,
  saveTwoMarketDraft,
  toThreeMarketInput,
  toTwoMarketInput,
  type ThreeMarketDraft,
  type TwoMarketDraft,
} from '../drafts/drafts';
import type { FieldErrors } from '../forms/form-parts';
import { ThreeMarketForm } from '../forms/ThreeMarketForm';
import { TwoMarketForm } from '../forms/TwoMarketForm';
import type { CopySite } from '../results/ThreeMarketResults';
import { ThreeMarketResults } from '../results/ThreeMarketResults';
import { TwoMarketResults } from '../results/TwoMarketResults';
import { copyToClipboard } from './clipboard';
import { DesktopTitleBar } from './DesktopTitleBar';

type Mode = 'two' | 'three';

export const calculationFailureText = '计算失败，请检查输入数据。';

const noErrors: FieldErrors = Object.freeze({});

const modeTabs: readonly (readonly [Mode, string])[] = [
  ['two', '两门'],
  ['three', '三门'],
];

function errorsOf(issues: readonly ValidationIssue[]): FieldErrors {
  const errors: Record<string, string> = {};
  for (const issue of issues) {
    errors[issue.field] = issue.message;
  }
  return errors;
}

function withoutError(errors: FieldErrors, inputKey: string): FieldErrors {
  return errors[inputKey] ? { ...errors, [inputKey]: undefined } : errors;
}

export function CalculatorApp() {
  const [mode, setMode] = useState<Mode>('two');
  const [twoDraft, setTwoDraft] = useState<Readonly<TwoMarketDraft>>(
    () => loadTwoMarketDraft() ?? defaultTwoMarketDraft,
  );
  const [twoErrors, setTwoErrors] = useState(noErrors);
  const [twoResult, setTwoResult] = useState<TwoMarketResult | null>(null);
  const [twoStatus, setTwoStatus] = useState('');
  const [threeDraft, setThreeDraft] = useState<Readonly<ThreeMarketDraft>>(
    () => loadThreeMarketDraft() ?? defaultThreeMarketDraft,
  );
  const [threeErrors, setThreeErrors] = useState(noErrors);
  const [threeResult, setThreeResult] = useState<ThreeMarketResult | null>(null);
  const [threeStatus, setThreeStatus] = useState('');
  const [announcement, setAnnouncement] = useState<Announcement | null>(defaultAnnouncement);

  function updateTwoMarketField(inputKey: TwoMarketKey, value: string) {
    setTwoDraft((draft) => ({ ...draft, [inputKey]: value }));
    setTwoErrors((errors) => withoutError(errors, inputKey));
    setTwoStatus('');
  }

  function submitTwoMarket(unreadable: readonly TwoMarketKey[]) {
    try {
      setTwoResult(calculateTwoMarket(toTwoMarketInput(twoDraft, unreadable)));
      setTwoErrors(noErrors);
    } catch (error) {
      if (error instanceof TwoMarketValidationError) {
        setTwoErrors(errorsOf(error.issues));
      } else {
        setTwoStatus(calculationFailureText);
      }
    }
  }

  function resetTwoMarket() {
    setTwoDraft(defaultTwoMarketDraft);
    setTwoErrors(noErrors);
    setTwoResult(null);
    setTwoStatus('');
  }

  function copyTwoMarketStake() {
    if (twoResult !== null) {
      const text = twoResult.recommendedLowerStake.toFixed(0);
      copyToClipboard(text, '平台B建议投注金额已复制。', setTwoStatus);
    }
  }

  function updateThreeMarketField(inputKey: ThreeMarketKey, value: string) {
    setThreeDraft((draft) => ({ ...draft, [inputKey]: value }));
    setThreeErrors((errors) => withoutError(errors, inputKey));
    setThreeStatus('');
  }

  function submitThreeMarket(unreadable: readonly ThreeMarketKey[]) {
    try {
      setThreeResult(calculateThreeMarket(toThreeMarketInput(threeDraft, unreadable)));
      setThreeErrors(noErrors);
    } catch (error) {
      if (error instanceof ThreeMarketValidationError) {
        setThreeErrors(errorsOf(error.issues));
      } else {
        setThreeStatus(calculationFailureText);
      }
    }
  }

  function resetThreeMarket() {
    setThreeDraft(defaultThreeMarketDraft);
    setThreeErrors(noErrors);
    setThreeResult(null);
    setThreeStatus('');
  }

  function copyThreeMarketStake(site: CopySite) {
    if (threeResult !== null) {
      const stake =
        site === 'B' ? threeResult.recommendedSiteBStake : threeResult.recommendedSiteCStake;
      copyToClipboard(stake.toFixed(0), `平台${site}建议投注金额已复制。`, setThreeStatus);
    }
  }

  useEffect(() => {
    saveTwoMarketDraft(twoDraft);
  }, [twoDraft]);

  useEffect(() => {
    saveThreeMarketDraft(threeDraft);
  }, [threeDraft]);

  useEffect(
    () => subscribeAnnouncements({ apiBase: announcementApiBase, onChange: setAnnouncement }),
    [],
  );

  return (
    <div className="app-shell">
      <DesktopTitleBar />
      {announcement !== null && <AnnouncementBanner announcement={announcement} />}
      <main className="main-content">
        <section className="workspace" aria-label="计算器">
          <div className="workspace-toolbar">
            <div className="mode-tabs" role="tablist" aria-label="计算模式">
              {modeTabs.map(([tabMode, label]) => (
                <button
                  key={tabMode}
                  type="button"
                  role="tab"
                  aria-selected={mode === tabMode}
                  className={mode === tabMode ? 'active' : ''}
                  onClick={() => setMode(tabMode)}
                >
                  {label}
                </button>
              ))}
            </div>
          </div>
          {mode === 'two' ? (
            <div className="calculator-layout">
              <TwoMarketForm
                form={twoDraft}
                errors={twoErrors}
                onChange={updateTwoMarketField}
                onSubmit={submitTwoMarket}
                onReset={resetTwoMarket}
              />
              <TwoMarketResults
                result={twoResult}
                copyStatus={twoStatus}
                onCopy={copyTwoMarketStake}
              />
            </div>
          ) : (
            <div className="calculator-layout three-calculator-layout">
              <ThreeMarketForm
                form={threeDraft}
                errors={threeErrors}
                onChange={updateThreeMarketField}
                onSubmit={submitThreeMarket}
                onReset={resetThreeMarket}
              />
              <ThreeMarketResults
                result={threeResult}
                copyStatus={threeStatus}
                onCopy={copyThreeMarketStake}
              />
            </div>
          )}
        </section>
      </main>
    </div>
  );
}
