// The header's window buttons over the framework's window commands on the page's own window. Every
// operation is awaited and a failure only logged: the header keeps its last known state.

import { getCurrentWindow, isNativeHost } from '../bridge';

export function minimizeWindow(): Promise<void> {
  return getCurrentWindow()
    .minimize()
    .catch((error) => console.error('Failed to minimize window:', error));
}

/** Maximises or restores as the window is now; answers the state it asked for, or undefined on failure. */
export async function toggleMaximizeWindow(): Promise<boolean | undefined> {
  try {
    const win = getCurrentWindow();
    const maximized = await win.isMaximized();
    if (maximized) await win.unmaximize();
    else await win.maximize();
    return !maximized;
  } catch (error) {
    console.error('Failed to toggle maximize window:', error);
    return undefined;
  }
}

/** Asks to close: the page's close handling stores the label settings and lets it go, never asking. */
export function closeWindow(): Promise<void> {
  return getCurrentWindow()
    .close()
    .catch((error) => console.error('Failed to close window:', error));
}

export interface WindowButtonsState {
  /** False once the framework's window query has failed (as in a plain browser). */
  available: boolean;
  maximized: boolean;
  /** On a Mac the system draws its own window buttons. */
  mac: boolean;
}

export function initialWindowButtonsState(): WindowButtonsState {
  // In a plain browser the query can only fail: start without the buttons rather than flash them.
  return { available: isNativeHost(), maximized: false, mac: false };
}

const isMacUserAgent = () => navigator.userAgent.toLowerCase().includes('mac');

/**
 * Asks for the maximised state now and after every resized notification, reporting each answer; answers
 * the function that stops listening.
 */
export function followWindowState(report: (change: Partial<WindowButtonsState>) => void): () => void {
  const unavailable = (error: unknown) => {
    console.warn('Window controls are not available outside the application window:', error);
    report({ available: false });
  };
  // A plain web page: nothing to ask and nothing to listen to.
  if (!isNativeHost()) {
    unavailable('no native host');
    return () => {};
  }
  let stopped = false;
  let unlisten: (() => void) | undefined;
  const win = getCurrentWindow();
  win.isMaximized().then(
    (maximized) => !stopped && report({ maximized, available: true, mac: isMacUserAgent() }),
    (error) => !stopped && unavailable(error),
  );
  win
    .onResized(() => {
      win.isMaximized().then(
        (maximized) => !stopped && report({ maximized }),
        () => {},
      );
    })
    .then(
      (stop) => {
        if (stopped) stop();
        else unlisten = stop;
      },
      (error) => console.error('Failed to setup resize listener:', error),
    );
  return () => {
    stopped = true;
    unlisten?.();
  };
}
