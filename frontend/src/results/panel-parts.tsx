import { Clipboard } from 'lucide-react';
import type { Decimal } from '../calc/decimal';
import { formatAmount } from './format';

export function EmptyResults({ sentence }: { sentence: string }) {
  return (
    <section className="results-panel empty-results" aria-live="polite">
      <p className="eyebrow">计算结果</p>
      <h2>等待输入</h2>
      <p>{sentence}</p>
    </section>
  );
}

export function PanelHeading({ id, title }: { id: string; title: string }) {
  return (
    <div>
      <p className="eyebrow">基准赔率结果</p>
      <h2 id={id}>{title}</h2>
    </div>
  );
}

export function CopyStatus({ text }: { text: string }) {
  return text === '' ? null : (
    <p className="copy-status" role="status">
      {text}
    </p>
  );
}

export function AmountText({ amount }: { amount: Decimal }) {
  return (
    <>
      {formatAmount(amount)}
      <span>元</span>
    </>
  );
}

export function ClipboardIcon({ size }: { size: number }) {
  return <Clipboard size={size} aria-hidden="true" />;
}
