// The shell's two page scripts in a stand-in window: pointer handling, resize edges, hide, and the
// report of the first frame drawn on screen.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import vm from 'node:vm';

const scriptDir = new URL('../../platform/linux/scripts/', import.meta.url);
const sources = ['bridge.js', 'desktop_shell.js'].map((name) =>
  readFileSync(new URL(name, scriptDir), 'utf8'));

class Element {
  constructor(dragRegion) {
    this.dragRegion = dragRegion;
  }
}

function load() {
  const posted = [];
  const listeners = {};
  const head = {
    appendChild(node) {
      node.isConnected = true;
    },
  };
  const frames = [];
  const timers = [];
  const documentListeners = new Map();
  const document = {
    head,
    documentElement: head,
    visibilityState: 'hidden',
    addEventListener: (type, listener) => documentListeners.set(type, listener),
    removeEventListener: (type, listener) => {
      if (documentListeners.get(type) === listener) documentListeners.delete(type);
    },
    createElement: () => ({
      textContent: '',
      isConnected: false,
      remove() {
        this.isConnected = false;
      },
    }),
  };
  const window = {
    outerWidth: 1024,
    outerHeight: 728,
    webkit: { messageHandlers: { desktopShell: { postMessage: (m) => posted.push(m) } } },
    addEventListener: (type, listener) => {
      listeners[type] = listener;
    },
    requestAnimationFrame: (callback) => frames.push(callback),
  };
  const context = vm.createContext({
    window,
    document,
    setTimeout: (callback) => timers.push(callback),
    Element,
    getComputedStyle: (element) => ({
      getPropertyValue: (name) => (name === '--desktop-drag-region' ? element.dragRegion : ''),
    }),
  });
  for (const source of sources) vm.runInContext(source, context);

  let cursor = null;
  const send = (type, fields) => {
    const event = { defaultPrevented: false, preventDefault() { this.defaultPrevented = true; },
      ...fields };
    listeners[type](event);
    return event;
  };
  return {
    window,
    posted,
    setVisibility: (state) => {
      document.visibilityState = state;
      documentListeners.get('visibilitychange')?.({});
    },
    // Draws a frame: its callbacks run, then the tasks they queued.
    drawFrame: () => {
      for (const callback of frames.splice(0)) callback();
      for (const callback of timers.splice(0)) callback();
    },
    cursor: () => {
      const style = cursor;
      return style && style.isConnected ? /cursor: ([a-z-]+)/.exec(style.textContent)[1] : null;
    },
    move: (x, y, buttons = 0) => send('mousemove', { clientX: x, clientY: y, buttons }),
    press: (target, { x = 500, y = 300, button = 0, buttons = 1, detail = 1 } = {}) => {
      const event = send('mousedown', { target, button, buttons, detail, clientX: x, clientY: y });
      return event;
    },
    release: () => send('mouseup', {}),
    watchCursor: () => {
      const create = document.createElement;
      document.createElement = (tag) => (cursor = create(tag));
    },
  };
}

const drag = new Element('drag');
const plain = new Element('');

test('the page object hides the window through the bridge', () => {
  const shell = load();
  shell.window.desktopShell.hide();
  assert.deepEqual(shell.posted, ['hide']);
});

test('a primary press in the drag region moves the window at the first move', () => {
  const shell = load();
  shell.press(drag);
  assert.deepEqual(shell.posted, []);
  shell.move(510, 305, 1);
  shell.move(520, 310, 1);
  assert.deepEqual(shell.posted, ['drag']);
});

for (const [name, target, press, moveButtons] of [
  ['a press outside the drag region', plain, {}, 1],
  ['a no-drag element', new Element('no-drag'), {}, 1],
  ['a double click', drag, { detail: 2 }, 1],
  ['the right button', drag, { button: 2, buttons: 2 }, 2],
  ['two buttons down', drag, { buttons: 3 }, 3],
  ['a move after the button came up', drag, {}, 0],
]) {
  test(`${name} moves nothing`, () => {
    const shell = load();
    shell.press(target, press);
    shell.move(520, 310, moveButtons);
    assert.deepEqual(shell.posted, []);
  });
}

test('the drag-region value is trimmed', () => {
  const shell = load();
  shell.press(new Element('  drag '));
  shell.move(520, 310, 1);
  assert.deepEqual(shell.posted, ['drag']);
});

test('a release disarms the move', () => {
  const shell = load();
  shell.press(drag);
  shell.release();
  shell.move(520, 310, 1);
  assert.deepEqual(shell.posted, []);
});

test('before the page has loaded the border does not resize', () => {
  const shell = load();
  shell.move(1022, 726);
  shell.press(plain, { x: 1022, y: 726 });
  assert.deepEqual(shell.posted, []);
});

for (const [x, y, edge, cursor] of [
  [1020, 724, 'se', 'se-resize'],
  [2, 724, 'sw', 'sw-resize'],
  [2, 2, 'nw', 'nw-resize'],
  [1020, 2, 'ne', 'ne-resize'],
  [2, 300, 'w', 'w-resize'],
  [500, 2, 'n', 'n-resize'],
  [500, 724, 's', 's-resize'],
  [1020, 300, 'e', 'e-resize'],
  [5, 300, 'w', 'w-resize'],
  [1019, 300, 'e', 'e-resize'],
  [500, 5, 'n', 'n-resize'],
  [500, 723, 's', 's-resize'],
]) {
  test(`at ${x},${y} a press resizes from ${edge} with the ${cursor} cursor`, () => {
    const shell = load();
    shell.watchCursor();
    shell.window.__desktopShellInternal.enableResize();
    shell.move(x, y);
    assert.equal(shell.cursor(), cursor);
    const event = shell.press(drag, { x, y });
    assert.ok(event.defaultPrevented);
    shell.move(x + 10, y + 10, 1);
    assert.deepEqual(shell.posted, [`resize:${edge}`]);
  });
}

for (const [x, y] of [[6, 300], [1018, 300], [500, 6], [500, 722]]) {
  test(`at ${x},${y}, just inside the band's edge, nothing resizes`, () => {
    const shell = load();
    shell.window.__desktopShellInternal.enableResize();
    shell.move(x, y);
    shell.press(plain, { x, y });
    assert.deepEqual(shell.posted, []);
  });
}

test('leaving the band gives the document its cursor back', () => {
  const shell = load();
  shell.watchCursor();
  shell.window.__desktopShellInternal.enableResize();
  shell.move(2, 300);
  assert.equal(shell.cursor(), 'w-resize');
  shell.move(500, 300);
  assert.equal(shell.cursor(), null);
});

test('the first frame drawn once the page is visible is reported, once', () => {
  const shell = load();
  shell.drawFrame();
  assert.deepEqual(shell.posted, [], 'nothing while hidden');
  shell.setVisibility('visible');
  assert.deepEqual(shell.posted, [], 'nothing before the frame');
  shell.drawFrame();
  assert.deepEqual(shell.posted, ['painted']);
  shell.setVisibility('hidden');
  shell.setVisibility('visible');
  shell.drawFrame();
  assert.deepEqual(shell.posted, ['painted']);
});
