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
// With `library: { labels: [...] }` (or `library: true` for an empty one) the six label commands
// answer from an in-memory table as the label store does: key rule, unique keys, "Label not found",
// LIKE search in name and description, newest created first. Seed rows need only the fields a test
// looks at (see `labelRow`). A `handlers` entry for a label command takes its place.
//
//   await holdNext(page, 'list_labels');   // the next call is answered (as of now) only when released
//   await releaseHeld(page, 'list_labels'); // answers the oldest held call
//   const rows = await libraryRows(page);   // the table, newest first
//
// A payload or header holding a lone surrogate is refused as the host refuses it. Function handlers
// are sent as source text, so they must not use anything from the test's scope. Commands without a handler answer null, except "plugin:window|is_maximized" (false).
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

/** A stored row with the fields a test leaves out filled in. */
export function labelRow(fields) {
  return {
    id: 1, name: '', description: '', key: 'Key0000001', width: 60, height: 30, shape_type: 'rectangle', margin: 0,
    json: '{"className":"Stage","attrs":{"width":226.77168,"height":113.38584},"children":[{"className":"Layer","attrs":{},"children":[]}]}',
    thumbnail_base64: '', created_at: '2025-01-01T00:00:00+00:00', updated_at: '2025-01-01T00:00:00+00:00',
    ...fields,
  };
}

function pageSide({ windowLabel, handlers, events, library }) {
  const listeners = new Map();
  let nextId = 1;
  const state = { calls: [], destroyed: false, held: {}, holds: {} };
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
  // The label store's table, newest created first when listed.
  const labels = library ? library.labels.map((row) => ({ ...row })) : null;
  let clock = Date.parse('2025-06-01T00:00:00Z');
  const now = () => new Date((clock += 1000)).toISOString().replace('.000Z', '+00:00');
  const like = (text, keyword) => {
    const pattern = keyword.replace(/[.*+?^${}()|[\]\\]/g, '\\$&').replace(/%/g, '.*').replace(/_/g, '.');
    return new RegExp(pattern, 'i').test(text);
  };
  const byKey = (key) => labels.find((row) => row.key === key);
  const labelCommands = {
    save_label: ({ args }) => {
      if (!/^[\x00-\x7f]{10}$/.test(args.key)) throw 'Invalid key: must be 10 ASCII characters';
      if (byKey(args.key)) throw 'DB insert error: UNIQUE constraint failed: labels.key';
      const id = labels.reduce((top, row) => Math.max(top, row.id), 0) + 1;
      const at = now();
      labels.push({ id, ...args, created_at: at, updated_at: at });
      return id;
    },
    update_label: ({ args }) => {
      const row = labels.find((r) => r.id === args.id);
      if (row) Object.assign(row, { ...args, updated_at: now() });
      return null;
    },
    list_labels: ({ args }) => {
      const keyword = (args.keyword ?? '').trim();
      const matching = labels
        .filter((row) => keyword === '' || like(row.name, keyword) || like(row.description, keyword))
        .sort((a, b) => Date.parse(b.created_at) - Date.parse(a.created_at));
      const page = matching.slice(args.offset, args.offset + args.limit);
      return [page.map((r) => [r.id, r.name, r.description, r.key, r.width, r.height, r.thumbnail_base64, r.created_at]), matching.length];
    },
    get_label_by_key: ({ key }) => {
      const row = byKey(key);
      if (!row) throw 'Label not found';
      return { ...row };
    },
    get_label: ({ id }) => {
      const row = labels.find((r) => r.id === id);
      if (!row) throw 'Label not found';
      return [row.name, row.description, row.key, row.width, row.height, row.json];
    },
    delete_label: ({ id }) => {
      const at = labels.findIndex((r) => r.id === id);
      if (at >= 0) labels.splice(at, 1);
      return null;
    },
  };
  state.labels = labels;

  // A held call is answered as of the moment it was made, but only when released.
  const delivered = (cmd, outcome) => {
    if (!state.holds[cmd]) return outcome;
    state.holds[cmd]--;
    return new Promise((resolve) => (state.held[cmd] ??= []).push(() => resolve(outcome)));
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
    if (labels && message.cmd in labelCommands) return labelCommands[message.cmd](p);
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
  // Like the host, whose JSON reader takes no lone surrogate (no UTF-8 holds one) in a payload or header.
  const illFormed = (value) =>
    typeof value === 'string'
      ? !value.isWellFormed()
      : typeof value === 'object' && value !== null && !(value instanceof Uint8Array) &&
        Object.entries(value).some(([key, item]) => !key.isWellFormed() || illFormed(item));
  const refusal = (message) => {
    if (illFormed(message.payload)) {
      return `invalid args for command ${message.cmd}: [json.exception.parse_error.101] invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF`;
    }
    const header = Object.keys(message.headers ?? {}).find((name) => illFormed(message.headers[name]));
    return header === undefined ? null : `invalid args for command ${message.cmd}: the header ${header} holds a lone surrogate`;
  };
  bridge.post = async (message) => {
    const payload = message.payload instanceof Uint8Array ? { bytes: [...message.payload] } : message.payload;
    state.calls.push({ cmd: message.cmd, payload, headers: message.headers ?? null });
    const refused = refusal(message);
    const outcome = await (refused ? Promise.reject(refused) : answer(message)).then(
      (value) => ({ value }),
      (error) => ({ error }),
    );
    const { value, error } = await delivered(message.cmd, outcome);
    if (error !== undefined) throw error;
    return value;
  };
  Object.defineProperty(window, '__TIKLON_BRIDGE__', { value: bridge, configurable: true });
  Object.defineProperty(window, '__TIKLON_FAKE__', {
    value: {
      fire,
      state,
      listenerCount: (event) => [...listeners.values()].filter((l) => l.event === event).length,
      hold: (cmd) => {
        state.holds[cmd] = (state.holds[cmd] ?? 0) + 1;
      },
      release: (cmd) => {
        const next = state.held[cmd]?.shift();
        if (next) next();
        return Boolean(next);
      },
      heldCount: (cmd) => state.held[cmd]?.length ?? 0,
    },
    configurable: true,
  });
}

/** Installs the fake bridge in every document the page loads from now on. */
export async function installFakeBridge(page, { windowLabel = 'main', handlers = {}, library } = {}) {
  await page.addInitScript(pageSide, {
    windowLabel,
    handlers: encodeHandlers(handlers),
    events: { closeRequested: WINDOW_CLOSE_REQUESTED },
    library: library ? { labels: (library === true ? [] : library.labels ?? []).map(labelRow) } : null,
  });
}

/** Holds the next call of `cmd`: it is answered, as of the moment it was made, only when released. */
export function holdNext(page, cmd) {
  return page.evaluate((c) => window.__TIKLON_FAKE__.hold(c), cmd);
}

/** Answers the oldest held call of `cmd`; false when none is held. */
export function releaseHeld(page, cmd) {
  return page.evaluate((c) => window.__TIKLON_FAKE__.release(c), cmd);
}

export function heldCount(page, cmd) {
  return page.evaluate((c) => window.__TIKLON_FAKE__.heldCount(c), cmd);
}

/** The in-memory label table, in the order rows were stored. */
export function libraryRows(page) {
  return page.evaluate(() => window.__TIKLON_FAKE__.state.labels);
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
