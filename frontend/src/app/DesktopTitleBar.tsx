import { Calculator, X } from 'lucide-react';

/** What the desktop shell puts on the page's global object; absent in an ordinary browser. */
export interface DesktopShell {
  hide(): void;
}

declare global {
  interface Window {
    desktopShell?: DesktopShell;
  }
}

export function DesktopTitleBar() {
  const shell = window.desktopShell;
  return (
    <div className="desktop-titlebar">
      <div className="desktop-title" aria-label="Quoravel">
        <Calculator size={17} aria-hidden="true" />
        <span>Quoravel</span>
      </div>
      {shell !== undefined && shell !== null && (
        <div className="window-controls" aria-label="窗口控制">
          <button
            type="button"
            className="window-close"
            aria-label="隐藏到托盘"
            title="隐藏到托盘"
            onClick={() => shell.hide()}
          >
            <X size={18} aria-hidden="true" />
          </button>
        </div>
      )}
    </div>
  );
}
