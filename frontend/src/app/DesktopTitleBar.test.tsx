import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { DesktopTitleBar } from './DesktopTitleBar';

afterEach(() => {
  delete window.desktopShell;
});

describe('DesktopTitleBar', () => {
  it('holds the caption alone outside the desktop shell', () => {
    const { container } = render(<DesktopTitleBar />);
    const bar = container.firstElementChild as Element;
    expect(bar.className).toBe('desktop-titlebar');
    expect(bar.children).toHaveLength(1);
    const caption = bar.children[0];
    expect(caption.className).toBe('desktop-title');
    expect(caption.getAttribute('aria-label')).toBe('Quoravel');
    expect(caption.textContent).toBe('Quoravel');
    const icon = caption.querySelector('svg') as SVGElement;
    expect(icon.getAttribute('class')).toContain('lucide-calculator');
    expect(icon.getAttribute('width')).toBe('17');
    expect(icon.getAttribute('aria-hidden')).toBe('true');
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('offers the hide button inside the shell, looked up on every render', () => {
    const { container, rerender } = render(<DesktopTitleBar />);
    const hide = vi.fn();
    window.desktopShell = { hide };
    rerender(<DesktopTitleBar />);
    const controls = container.querySelector('.window-controls') as Element;
    expect(controls.getAttribute('aria-label')).toBe('窗口控制');
    const button = screen.getByRole('button', { name: '隐藏到托盘' });
    expect(button.parentElement).toBe(controls);
    expect([button.className, button.getAttribute('type'), button.title]).toEqual([
      'window-close',
      'button',
      '隐藏到托盘',
    ]);
    expect(button.querySelector('svg')?.getAttribute('class')).toContain('lucide-x');
    expect(button.querySelector('svg')?.getAttribute('width')).toBe('18');
    fireEvent.click(button);
    expect(hide).toHaveBeenCalledExactlyOnceWith();
  });
});
