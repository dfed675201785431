// A stand-in for the native host's bridge object in browser tests.
//
//   await installFakeBridge(page, {
//     windowLabel: 'main',
//     handlers: {
//       list_labels: [[], 0],                          // a value answers every call
//       save_label: rejectWith('Database error: x'),    // rejects with the text
//       get_label: (payload, message) => [...],         // a function runs in the page
//     },
//   });
//   await page.goto(url);
//   await fireEvent(page, 'show-about', null);
//   await fireResized(page, { width: 1300, height: 900 });
//   await fireCloseRequested(page);
//   const calls = await bridgeCalls(page);             // [{ cmd, payload, headers }]
//
// Function handlers are sent as source text, so they must not use anything from the test's
// scope. Commands without a handler answer null, except "plugin:window|is_maximized" (false).
// "plugin:window|close" behaves like the host: it fires close-requested at the window's
// listeners, or destroys the window when it has none; "plugin:window|destroy" sets
// `destroyed`, which bridgeState() reports.

export const WINDOW_RESIZED = 'tiklon://resized';
export const WINDOW_CLOSE_REQUESTED = 'tiklon://close-requested';

/** A handler value that makes the call reject with `text`. */
export function rejectWith(text) {
  return { __reject: String(text) };
}

function encodeHandlers(handlers) {
  const out = {};
  for (const [cmd, h] of Object.entries(handlers ?? {})) {
    out[cmd] = typeof h === 'function' ? { __fn: h.toString() } : { __value: h };
  }
  return out;
}

function pageSide({ windowLabel, handlers, events }) {
  const listeners = new Map();
  let nextId = 1;
  const state = { calls: [], destroyed: false };
  const table = {};
  for (const [cmd, h] of Object.entries(handlers)) {
    // eslint-disable-next-line no-new-func
    table[cmd] = '__fn' in h ? new Function(`return (${h.__fn});`)() : h.__value;
  }
  const bridge = { windowLabel, onEvent: null };
  const fire = (event, payload, target) => {
    let delivered = 0;
    for (const [id, l] of listeners) {
      if (l.event !== event) continue;
      if (target && l.target && l.target !== target) continue;
      delivered++;
      // Like the host: delivered from the event loop, never inside the caller's stack.
      setTimeout(() => bridge.onEvent?.({ event, id, handler: l.handler, payload }), 0);
    }
    return delivered;
  };
  const answer = async (message) => {
    const p = message.payload instanceof Uint8Array ? null : message.payload ?? {};
    switch (message.cmd) {
      case 'plugin:event|listen': {
        const id = nextId++;
        listeners.set(id, { event: String(p.event), target: p.target ?? null, handler: Number(p.handler) });
        return id;
      }
      case 'plugin:event|unlisten':
        listeners.delete(Number(p.eventId));
        return null;
    }
    if (message.cmd in table) {
      const h = table[message.cmd];
      const v = typeof h === 'function' ? await h(message.payload, message) : h;
      if (v && typeof v === 'object' && '__reject' in v) throw v.__reject;
      return v;
    }
    switch (message.cmd) {
      case 'plugin:window|is_maximized':
        return false;
      case 'plugin:window|close':
        if (!fire(events.closeRequested, null, windowLabel)) state.destroyed = true;
        return null;
      case 'plugin:window|destroy':
        state.destroyed = true;
        return null;
    }
    return null;
  };
  bridge.post = async (message) => {
    const payload = message.payload instanceof Uint8Array ? { bytes: [...message.payload] } : message.payload;
    state.calls.push({ cmd: message.cmd, payload, headers: message.headers ?? null });
    return answer(message);
  };
  Object.defineProperty(window, '__TIKLON_BRIDGE__', { value: bridge, configurable: true });
  Object.defineProperty(window, '__TIKLON_FAKE__', {
    value: { fire, state, listenerCount: (event) => [...listeners.values()].filter((l) => l.event === event).length },
    configurable: true,
  });
}

/** Installs the fake bridge in every document the page loads from now on. */
export async function installFakeBridge(page, { windowLabel = 'main', handlers = {} } = {}) {
  await page.addInitScript(pageSide, {
    windowLabel,
    handlers: encodeHandlers(handlers),
    events: { closeRequested: WINDOW_CLOSE_REQUESTED },
  });
}

/** Fires `event` at the page's listeners (only those of `target`'s window when given). */
export function fireEvent(page, event, payload = null, target) {
  return page.evaluate(([e, p, t]) => window.__TIKLON_FAKE__.fire(e, p, t), [event, payload, target ?? null]);
}

export function fireResized(page, size = { width: 1200, height: 800 }) {
  return page.evaluate(
    ([e, p]) => window.__TIKLON_FAKE__.fire(e, p, window.__TIKLON_BRIDGE__.windowLabel),
    [WINDOW_RESIZED, size],
  );
}

/** Like the system asking the window to close. Answers how many listeners it reached. */
export function fireCloseRequested(page) {
  return page.evaluate(
    (e) => window.__TIKLON_FAKE__.fire(e, null, window.__TIKLON_BRIDGE__.windowLabel),
    WINDOW_CLOSE_REQUESTED,
  );
}

/** Every call made so far: { cmd, payload, headers }; a bytes payload reads { bytes: [...] }. */
export function bridgeCalls(page) {
  return page.evaluate(() => window.__TIKLON_FAKE__.state.calls);
}

/** { calls, destroyed } */
export function bridgeState(page) {
  return page.evaluate(() => window.__TIKLON_FAKE__.state);
}

export function listenerCount(page, event) {
  return page.evaluate((e) => window.__TIKLON_FAKE__.listenerCount(e), event);
}
