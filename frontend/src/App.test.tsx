import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CloseRequestedEvent } from './bridge';
import { LABEL_SETTINGS_KEY } from './model/labelSettings';
import { useEditorUiStore } from './store/editorUiStore';

const bridge = vi.hoisted(() => ({
  native: true,
  invoke: vi.fn(),
  close: vi.fn(),
  unlisten: vi.fn(),
  onCloseRequested: vi.fn(),
  closeHandler: null as null | ((e: CloseRequestedEvent) => void | Promise<void>),
}));

vi.mock('./bridge', () => ({
  isNativeHost: () => bridge.native,
  invoke: bridge.invoke,
  getCurrentWindow: () => ({
    close: bridge.close,
    onCloseRequested: bridge.onCloseRequested,
    // The header's window buttons ask for these.
    isMaximized: async () => false,
    onResized: async () => () => {},
  }),
}));

import App from './App';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let container: HTMLElement;

function mount() {
  act(() => {
    root = createRoot(container);
    root.render(<App />);
  });
}

function unmount() {
  act(() => root?.unmount());
  root = null;
}

function storedWidth(): number | undefined {
  const text = localStorage.getItem(LABEL_SETTINGS_KEY);
  return text ? JSON.parse(text).widthMm : undefined;
}

/** Runs one close request the way the framework does: the handler, then whether it prevented. */
async function requestClose(): Promise<boolean> {
  let prevented = false;
  await act(async () => {
    await bridge.closeHandler!({ preventDefault: () => (prevented = true) });
  });
  return prevented;
}

const readyCalls = () => bridge.invoke.mock.calls.filter(([cmd]) => cmd === 'set_complete');

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  container = document.createElement('div');
  document.body.append(container);
  bridge.native = true;
  bridge.closeHandler = null;
  bridge.invoke.mockReset().mockResolvedValue(null);
  bridge.close.mockReset().mockResolvedValue(undefined);
  bridge.unlisten.mockReset();
  bridge.onCloseRequested.mockReset().mockImplementation(async (h) => {
    bridge.closeHandler = h;
    return bridge.unlisten;
  });
  Object.assign(window, { labelWidth: 80, labelHeight: 50, labelMargin: 2, labelType: 'rectangle' });
  useEditorUiStore.setState({ rulerUnit: 'in' });
});

afterEach(() => {
  unmount();
  container.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('ready signal and close subscription', () => {
  it.each([
    ['inside the framework', true, 1],
    ['as a plain web page', false, 0],
  ])('%s', async (_name, native, expected) => {
    bridge.native = native;
    mount();
    expect(container.querySelector('.app-root-shell.font-sans > .app-main-window')).not.toBeNull();
    await act(async () => vi.advanceTimersByTime(99));
    expect(readyCalls()).toHaveLength(0);
    await act(async () => vi.advanceTimersByTime(1));
    await act(async () => vi.advanceTimersByTime(10_000));
    expect(readyCalls()).toEqual(expected ? [['set_complete', { task: 'frontend' }]] : []);
    expect(bridge.onCloseRequested).toHaveBeenCalledTimes(expected);
  });

  it('is cancelled when the view goes before the timer fires', async () => {
    mount();
    await act(async () => vi.advanceTimersByTime(50));
    unmount();
    await act(async () => vi.advanceTimersByTime(1000));
    expect(readyCalls()).toHaveLength(0);
    expect(bridge.unlisten).toHaveBeenCalledTimes(1);
  });

  it('ends a subscription that arrives after the view went', async () => {
    let resolve!: (f: () => void) => void;
    bridge.onCloseRequested.mockImplementation(() => new Promise((r) => (resolve = r)));
    mount();
    unmount();
    await act(async () => resolve(bridge.unlisten));
    expect(bridge.unlisten).toHaveBeenCalledTimes(1);
  });

  it('logs a failed ready signal at debug level and does not retry', async () => {
    const debug = vi.spyOn(console, 'debug').mockImplementation(() => {});
    bridge.invoke.mockRejectedValue('Invalid task: frontend');
    mount();
    await act(async () => vi.advanceTimersByTime(5000));
    expect(debug).toHaveBeenCalledWith('Failed to signal frontend ready:', 'Invalid task: frontend');
    expect(readyCalls()).toHaveLength(1);
  });

  it('keeps working when the close subscription fails', async () => {
    bridge.onCloseRequested.mockRejectedValue('no window');
    mount();
    await act(async () => vi.advanceTimersByTime(100));
    expect(readyCalls()).toHaveLength(1);
  });
});

describe('close handling', () => {
  it('stores the settings, closes, then lets the next request through', async () => {
    let storedAtClose: number | undefined;
    bridge.close.mockImplementation(async () => {
      storedAtClose = storedWidth();
    });
    mount();
    await act(async () => {});
    expect(await requestClose()).toBe(true);
    expect(JSON.parse(localStorage.getItem(LABEL_SETTINGS_KEY)!)).toMatchObject({
      widthMm: 80, heightMm: 50, marginMm: 2, labelType: 'rectangle', rulerUnit: 'in',
    });
    expect(storedAtClose).toBe(80);
    window.labelWidth = 90;
    expect(await requestClose()).toBe(false);
    expect(storedWidth()).toBe(80);
    expect(bridge.close).toHaveBeenCalledTimes(1);
  });

  it('closes without storing a geometry the record cannot hold', async () => {
    localStorage.setItem(LABEL_SETTINGS_KEY, JSON.stringify({ version: 1, widthMm: 40, heightMm: 40, marginMm: 0, labelType: 'circle', rulerUnit: 'mm', updatedAt: 1 }));
    window.labelWidth = 5;
    mount();
    await act(async () => {});
    await requestClose();
    expect(storedWidth()).toBe(40);
    expect(bridge.close).toHaveBeenCalledTimes(1);
  });

  it('after a refused close, the next request goes through without storing again', async () => {
    bridge.close.mockRejectedValue('refused');
    mount();
    await act(async () => {});
    // Counted from the close request on: the editor stores its label settings as it starts.
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    expect(await requestClose()).toBe(true);
    expect(await requestClose()).toBe(false);
    // Only the label settings count: the print dialog stores its own record when it is first made.
    expect(setItem.mock.calls.filter(([key]) => key === LABEL_SETTINGS_KEY)).toHaveLength(1);
  });

  it('lets a request through that arrives while the first is still closing', async () => {
    let finishClose!: () => void;
    bridge.close.mockImplementation(() => new Promise<void>((r) => (finishClose = r)));
    mount();
    await act(async () => {});
    let firstPrevented = false;
    const first = bridge.closeHandler!({ preventDefault: () => (firstPrevented = true) });
    expect(await requestClose()).toBe(false);
    finishClose();
    await act(async () => first);
    expect(firstPrevented).toBe(true);
    expect(bridge.close).toHaveBeenCalledTimes(1);
  });
});

describe('before unload', () => {
  it.each([
    ['inside the framework', true],
    ['as a plain web page', false],
  ])('stores the settings %s', (_name, native) => {
    bridge.native = native;
    mount();
    window.dispatchEvent(new Event('beforeunload'));
    expect(storedWidth()).toBe(80);
  });

  it('is no longer listened to once the view goes', () => {
    mount();
    unmount();
    // What the editor stored as it started is not the point here.
    localStorage.removeItem(LABEL_SETTINGS_KEY);
    window.dispatchEvent(new Event('beforeunload'));
    expect(storedWidth()).toBeUndefined();
  });
});
