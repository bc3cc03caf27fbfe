(() => {
  const bridge = window.__desktopShellBridge;
  if (!bridge) return;

  const BAND = 6;
  const CURSORS = {
    se: 'se-resize', sw: 'sw-resize', nw: 'nw-resize', ne: 'ne-resize',
    w: 'w-resize', n: 'n-resize', s: 's-resize', e: 'e-resize',
  };
  let resizeEnabled = false;
  let edge = null;
  let cursorStyle = null;
  let moveArmed = false;

  const chooseEdge = (x, y) => {
    const width = window.outerWidth || window.innerWidth;
    const height = window.outerHeight || window.innerHeight;
    const right = width - x < BAND;
    const left = x < BAND;
    const top = y < BAND;
    const bottom = height - y < BAND;
    if (right && bottom) return 'se';
    if (left && bottom) return 'sw';
    if (left && top) return 'nw';
    if (top && right) return 'ne';
    if (left) return 'w';
    if (top) return 'n';
    if (bottom) return 's';
    if (right) return 'e';
    return null;
  };

  const showCursor = (name) => {
    if (!cursorStyle) {
      cursorStyle = document.createElement('style');
    }
    cursorStyle.textContent = `html, html * { cursor: ${name} !important; }`;
    if (!cursorStyle.isConnected) (document.head || document.documentElement).appendChild(cursorStyle);
  };

  const restoreCursor = () => {
    if (cursorStyle) cursorStyle.remove();
  };

  const dragRegion = (target) => {
    const element = target instanceof Element ? target : target && target.parentElement;
    if (!element) return '';
    return getComputedStyle(element).getPropertyValue('--desktop-drag-region').trim();
  };

  window.addEventListener('mousemove', (event) => {
    if (resizeEnabled) {
      const next = chooseEdge(event.clientX, event.clientY);
      if (next !== edge) {
        edge = next;
        if (edge) showCursor(CURSORS[edge]);
        else restoreCursor();
      }
    }
    if (moveArmed) {
      moveArmed = false;
      if (event.buttons !== 0) bridge.post('drag');
    }
  }, true);

  window.addEventListener('mousedown', (event) => {
    if (resizeEnabled && edge) {
      moveArmed = false;
      event.preventDefault();
      bridge.post(`resize:${edge}`);
      return;
    }
    moveArmed = dragRegion(event.target) === 'drag' && event.button === 0 &&
        event.buttons === 1 && event.detail === 1;
  }, true);

  window.addEventListener('mouseup', () => {
    moveArmed = false;
  }, true);

  // The host holds the window's first frame until the page has drawn one on screen: drawing before
  // the page knows it is visible would stall the host on a page that cannot draw yet.
  const reportFirstFrame = () => {
    if (document.visibilityState !== 'visible') return false;
    window.requestAnimationFrame(() => setTimeout(() => bridge.post('painted'), 0));
    return true;
  };
  if (!reportFirstFrame()) {
    const onVisible = () => {
      if (reportFirstFrame()) document.removeEventListener('visibilitychange', onVisible);
    };
    document.addEventListener('visibilitychange', onVisible);
  }

  Object.defineProperty(window, '__desktopShellInternal', {
    value: Object.freeze({ enableResize: () => { resizeEnabled = true; } }),
  });
  Object.defineProperty(window, 'desktopShell', {
    value: Object.freeze({ hide: () => { bridge.post('hide'); } }),
    enumerable: true,
  });
})();
