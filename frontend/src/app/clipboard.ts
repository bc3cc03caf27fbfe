export const copyUnsupportedText = '当前浏览器不支持复制。';
export const copyFailedText = '复制失败，请手动选择结果。';

/**
 * Writes the text to the clipboard and reports the outcome as a status text; the report comes
 * when the write settles.
 */
export function copyToClipboard(
  text: string,
  successText: string,
  report: (status: string) => void,
): void {
  const clipboard = navigator.clipboard as Clipboard | undefined;
  if (typeof clipboard?.writeText !== 'function') {
    report(copyUnsupportedText);
    return;
  }
  // An async wrapper so that a write refused synchronously also ends as a failed copy.
  (async () => clipboard.writeText(text))().then(
    () => report(successText),
    () => report(copyFailedText),
  );
}
