import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  getCurrentWindow,
  invoke,
  isNativeHost,
  listen,
  save,
  writeFile,
  WINDOW_CLOSE_REQUESTED,
  WINDOW_RESIZED,
  type BridgeEvent,
  type BridgeMessage,
  type NativeBridge,
} from './index';

type Handler = (m: BridgeMessage) => unknown;

// A host that records every call and answers from per-command handlers; listen/unlisten keep a
// table like the native side does, so events can be fired at the page.
function fakeHost(label = 'main', answers: Record<string, Handler> = {}) {
  const calls: BridgeMessage[] = [];
  const listeners = new Map<number, { event: string; target: string | null; handler: number }>();
  let nextId = 100;
  const host: NativeBridge & {
    calls: BridgeMessage[];
    fire(event: string, payload: unknown, target?: string): void;
    listenerCount(): number;
  } = {
    windowLabel: label,
    onEvent: null,
    calls,
    async post(m) {
      calls.push(m);
      const p = m.payload as Record<string, unknown>;
      if (m.cmd === 'plugin:event|listen') {
        const id = nextId++;
        listeners.set(id, { event: String(p.event), target: (p.target as string) ?? null, handler: Number(p.handler) });
        return id;
      }
      if (m.cmd === 'plugin:event|unlisten') {
        listeners.delete(Number(p.eventId));
        return null;
      }
      const h = answers[m.cmd];
      return h ? h(m) : null;
    },
    fire(event, payload, target) {
      for (const [id, l] of listeners) {
        if (l.event !== event) continue;
        if (target && l.target && l.target !== target) continue;
        const e: BridgeEvent = { event, id, handler: l.handler, payload };
        host.onEvent?.(e);
      }
    },
    listenerCount: () => listeners.size,
  };
  return host;
}

const flush = () => new Promise((r) => setTimeout(r, 0));

afterEach(() => {
  delete window.__TIKLON_BRIDGE__;
});

describe('without a host', () => {
  it('reports a plain page and rejects every call with a string', async () => {
    expect(isNativeHost()).toBe(false);
    await expect(invoke('list_labels')).rejects.toBeTypeOf('string');
    await expect(getCurrentWindow().isMaximized()).rejects.toBeTypeOf('string');
    await expect(listen('x', () => {})).rejects.toBeTypeOf('string');
  });
});

describe('invoke', () => {
  it.each([
    ['a string', () => Promise.reject('Command nope not found'), 'Command nope not found'],
    ['an Error', () => Promise.reject(new Error('Command nope not allowed by ACL')), 'Command nope not allowed by ACL'],
    ['an error-like object', () => Promise.reject({ message: 'disk full' }), 'disk full'],
  ])('rejects with the plain text when the host rejects with %s', async (_kind, post, text) => {
    window.__TIKLON_BRIDGE__ = { windowLabel: 'main', onEvent: null, post };
    const err = await invoke('nope').catch((e: unknown) => e);
    expect(err).toBe(text);
  });

  it('sends the name and arguments and resolves with the answer', async () => {
    const host = fakeHost('main', { list_labels: () => [[], 0] });
    window.__TIKLON_BRIDGE__ = host;
    expect(isNativeHost()).toBe(true);
    await expect(invoke('list_labels', { offset: 0, limit: 10 })).resolves.toEqual([[], 0]);
    expect(host.calls).toEqual([{ cmd: 'list_labels', payload: { offset: 0, limit: 10 } }]);
  });
});

describe('events', () => {
  let host: ReturnType<typeof fakeHost>;
  beforeEach(() => {
    host = fakeHost();
    window.__TIKLON_BRIDGE__ = host;
  });

  it('delivers to the matching handler only, and stops after unlisten', async () => {
    const about = vi.fn();
    const prefs = vi.fn();
    const stop = await listen('show-about', about);
    await listen('show-preferences', prefs);
    host.fire('show-about', null);
    expect(about).toHaveBeenCalledWith({ event: 'show-about', id: expect.any(Number), payload: null });
    expect(prefs).not.toHaveBeenCalled();

    stop();
    stop(); // a second call does nothing
    host.fire('show-about', null);
    expect(about).toHaveBeenCalledTimes(1);
    await flush();
    expect(host.calls.filter((c) => c.cmd === 'plugin:event|unlisten')).toHaveLength(1);
    expect(host.listenerCount()).toBe(1);
  });

  it('forgets the handler when the host refuses the subscription', async () => {
    window.__TIKLON_BRIDGE__ = {
      windowLabel: 'splashscreen',
      onEvent: null,
      post: () => Promise.reject(new Error('Command plugin:event|listen not allowed by ACL')),
    };
    await expect(listen('x', () => {})).rejects.toBe('Command plugin:event|listen not allowed by ACL');
  });

  it('window notifications listen for the own window', async () => {
    const resized = vi.fn();
    await getCurrentWindow().onResized(resized);
    expect(host.calls[0]).toMatchObject({
      cmd: 'plugin:event|listen',
      payload: { event: WINDOW_RESIZED, target: 'main' },
    });
    host.fire(WINDOW_RESIZED, { width: 1300, height: 900 }, 'main');
    expect(resized.mock.calls[0][0].payload).toEqual({ width: 1300, height: 900 });
  });
});

describe('window operations', () => {
  it.each([
    ['isMaximized', 'is_maximized'],
    ['maximize', 'maximize'],
    ['unmaximize', 'unmaximize'],
    ['minimize', 'minimize'],
    ['close', 'close'],
    ['destroy', 'destroy'],
    ['toggleMaximize', 'toggle_maximize'],
    ['startDragging', 'start_dragging'],
  ] as const)('%s calls plugin:window|%s for the own label', async (method, command) => {
    const host = fakeHost('main');
    window.__TIKLON_BRIDGE__ = host;
    const win = getCurrentWindow();
    expect(win.label).toBe('main');
    await win[method]();
    expect(host.calls).toEqual([{ cmd: `plugin:window|${command}`, payload: { label: 'main' } }]);
  });
});

describe('two-step close', () => {
  const destroys = (host: ReturnType<typeof fakeHost>) =>
    host.calls.filter((c) => c.cmd === 'plugin:window|destroy').length;

  it.each([
    ['a handler that lets it through', () => {}, 1],
    ['an async handler that lets it through', async () => { await flush(); }, 1],
    ['a handler that prevents it', (e: { preventDefault(): void }) => e.preventDefault(), 0],
  ])('%s', async (_name, handler, expected) => {
    const host = fakeHost();
    window.__TIKLON_BRIDGE__ = host;
    await getCurrentWindow().onCloseRequested(handler);
    host.fire(WINDOW_CLOSE_REQUESTED, null, 'main');
    await flush();
    await flush();
    expect(destroys(host)).toBe(expected);
  });

  it('stores first, then the second request goes through', async () => {
    const host = fakeHost();
    window.__TIKLON_BRIDGE__ = host;
    const stored: string[] = [];
    let closing = false;
    const win = getCurrentWindow();
    await win.onCloseRequested(async (e) => {
      if (closing) return;
      closing = true;
      e.preventDefault();
      stored.push('settings');
      await win.close().catch(() => {});
    });
    host.fire(WINDOW_CLOSE_REQUESTED, null, 'main');
    await flush();
    expect(destroys(host)).toBe(0);
    host.fire(WINDOW_CLOSE_REQUESTED, null, 'main');
    await flush();
    expect(stored).toEqual(['settings']);
    expect(destroys(host)).toBe(1);
  });
});

describe('save dialog and file write', () => {
  it('passes the options and answers the path or null', async () => {
    let answer: string | null = '/tmp/a.png';
    const host = fakeHost('main', { 'plugin:dialog|save': () => answer });
    window.__TIKLON_BRIDGE__ = host;
    const options = { defaultPath: 'Box-300dpi-2025-01-31.png', filters: [{ name: 'PNG Image', extensions: ['png'] }] };
    await expect(save(options)).resolves.toBe('/tmp/a.png');
    answer = null;
    await expect(save(options)).resolves.toBeNull();
    expect(host.calls[0]).toEqual({ cmd: 'plugin:dialog|save', payload: { options } });
  });

  it.each([
    ['bytes', new Uint8Array([0, 255, 10]), [0, 255, 10]],
    ['text as UTF-8', '{"ä":1}', [...new TextEncoder().encode('{"ä":1}')]],
  ])('sends %s as the body with the path in a header', async (_kind, data, expected) => {
    const host = fakeHost();
    window.__TIKLON_BRIDGE__ = host;
    await writeFile('/tmp/dir with space/ü|x.json', data);
    const call = host.calls[0];
    expect(call.cmd).toBe('plugin:fs|write_file');
    expect([...(call.payload as Uint8Array)]).toEqual(expected);
    expect(decodeURIComponent(call.headers!.path)).toBe('/tmp/dir with space/ü|x.json');
  });
});
