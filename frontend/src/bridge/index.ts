// The page's only way to the native side: commands, events, window operations, the save dialog
// and file writes. Everything goes through the one object that the native host injects at
// document start; without it the page is a plain web page.

/** One command call as the bridge object carries it. */
export interface BridgeMessage {
  cmd: string;
  /** A JSON object of arguments, or raw bytes (then `headers` carry the rest). */
  payload: Record<string, unknown> | Uint8Array;
  headers?: Record<string, string>;
}

/** One event delivered to a listener registered through "plugin:event|listen". */
export interface BridgeEvent<T = unknown> {
  event: string;
  /** The listener's id as "plugin:event|listen" answered it. */
  id: number;
  /** The page-side handler number given to "plugin:event|listen". */
  handler: number;
  payload: T;
}

/** The object the native host puts on `window.__TIKLON_BRIDGE__` (top frame only). */
export interface NativeBridge {
  readonly windowLabel: string;
  /** Resolves with the command's answer; rejects with its error text (a string or an Error). */
  post(message: BridgeMessage): Promise<unknown>;
  /** Set by this module; the host calls it for every event meant for this page. */
  onEvent: ((event: BridgeEvent) => void) | null;
}

declare global {
  interface Window {
    __TIKLON_BRIDGE__?: NativeBridge;
  }
}

export interface Event<T> {
  event: string;
  id: number;
  payload: T;
}
export type EventCallback<T> = (event: Event<T>) => void;
export type UnlistenFn = () => void;

export interface InvokeOptions {
  headers?: Record<string, string>;
}

/** Event names of the window notifications. */
export const WINDOW_RESIZED = 'tiklon://resized';
export const WINDOW_CLOSE_REQUESTED = 'tiklon://close-requested';

const NO_HOST = 'The native host is not available';

function bridge(): NativeBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__TIKLON_BRIDGE__;
}

export function isNativeHost(): boolean {
  return bridge() !== undefined;
}

function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  if (e && typeof e === 'object' && typeof (e as { message?: unknown }).message === 'string') {
    return (e as { message: string }).message;
  }
  return String(e);
}

/** Calls a command; rejects with the native error text as a plain string. */
export async function invoke<T = unknown>(
  cmd: string,
  args: Record<string, unknown> | Uint8Array = {},
  options: InvokeOptions = {},
): Promise<T> {
  const b = bridge();
  if (!b) throw NO_HOST;
  const message: BridgeMessage = { cmd, payload: args };
  if (options.headers) message.headers = options.headers;
  try {
    return (await b.post(message)) as T;
  } catch (e) {
    throw errorText(e);
  }
}

// Page-side handlers by the number the native side hands back with each event.
const handlers = new Map<number, (e: BridgeEvent) => void>();
let nextHandler = 1;
let sinkOwner: NativeBridge | null = null;

function installSink(b: NativeBridge) {
  if (sinkOwner === b && b.onEvent) return;
  b.onEvent = (e: BridgeEvent) => {
    const h = handlers.get(e.handler);
    if (h) h(e);
  };
  sinkOwner = b;
}

/**
 * Listens to `event`; with `target` only to events for that window (and those for every window).
 * Resolves with the function that ends the subscription.
 */
export async function listen<T>(
  event: string,
  handler: EventCallback<T>,
  options: { target?: string } = {},
): Promise<UnlistenFn> {
  const b = bridge();
  if (!b) throw NO_HOST;
  installSink(b);
  const number = nextHandler++;
  handlers.set(number, (e) => handler({ event: e.event, id: e.id, payload: e.payload as T }));
  let id: number;
  try {
    id = await invoke<number>('plugin:event|listen', {
      event,
      target: options.target ?? null,
      handler: number,
    });
  } catch (e) {
    handlers.delete(number);
    throw e;
  }
  let ended = false;
  return () => {
    if (ended) return;
    ended = true;
    handlers.delete(number);
    invoke('plugin:event|unlisten', { event, eventId: id }).catch(() => {});
  };
}

export interface CloseRequestedEvent {
  preventDefault(): void;
}

export interface PhysicalSize {
  width: number;
  height: number;
}

export interface AppWindow {
  readonly label: string;
  isMaximized(): Promise<boolean>;
  maximize(): Promise<void>;
  unmaximize(): Promise<void>;
  minimize(): Promise<void>;
  /** Asks to close: the close-requested handlers run first and may keep the window open. */
  close(): Promise<void>;
  /** Closes for good, without asking. */
  destroy(): Promise<void>;
  toggleMaximize(): Promise<void>;
  startDragging(): Promise<void>;
  onResized(handler: EventCallback<PhysicalSize>): Promise<UnlistenFn>;
  onCloseRequested(handler: (event: CloseRequestedEvent) => void | Promise<void>): Promise<UnlistenFn>;
}

function windowCommand<T = void>(label: string, command: string): Promise<T> {
  return invoke<T>(`plugin:window|${command}`, { label });
}

export function getCurrentWindow(): AppWindow {
  const label = bridge()?.windowLabel ?? 'main';
  const win: AppWindow = {
    label,
    isMaximized: () => windowCommand<boolean>(label, 'is_maximized'),
    maximize: () => windowCommand(label, 'maximize'),
    unmaximize: () => windowCommand(label, 'unmaximize'),
    minimize: () => windowCommand(label, 'minimize'),
    close: () => windowCommand(label, 'close'),
    destroy: () => windowCommand(label, 'destroy'),
    toggleMaximize: () => windowCommand(label, 'toggle_maximize'),
    startDragging: () => windowCommand(label, 'start_dragging'),
    onResized: (handler) => listen<PhysicalSize>(WINDOW_RESIZED, handler, { target: label }),
    onCloseRequested: (handler) =>
      listen<null>(
        WINDOW_CLOSE_REQUESTED,
        () => {
          let prevented = false;
          const run = async () => {
            await handler({
              preventDefault: () => {
                prevented = true;
              },
            });
            if (!prevented) await win.destroy();
          };
          run().catch((e) => console.error('Close request failed:', e));
        },
        { target: label },
      ),
  };
  return win;
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface SaveDialogOptions {
  defaultPath?: string;
  filters?: DialogFilter[];
  title?: string;
}

/** Asks the user for a file to write; resolves with its path, or null when cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|save', { options });
}

/** Writes `data` to `path` (a path the save dialog answered), replacing what is there. */
export function writeFile(path: string, data: Uint8Array | string): Promise<void> {
  const bytes = typeof data === 'string' ? new TextEncoder().encode(data) : data;
  return invoke<void>('plugin:fs|write_file', bytes, {
    headers: { path: encodeURIComponent(path) },
  });
}
