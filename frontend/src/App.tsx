import { useEffect, useRef, useState } from 'react';
import { getCurrentWindow, isNativeHost, type CloseRequestedEvent, type UnlistenFn } from './bridge';
import { setComplete } from './bridge/commands';
import EditorWorkspace from './workspace/EditorWorkspace';
import { storeLabelSettingsFromGlobals } from './model/labelSettings';
import { useEditorUiStore } from './store/editorUiStore';

/** Delay after mounting before telling the shell that the page is ready to be shown. */
export const READY_SIGNAL_DELAY_MS = 100;

function storeLabelSettings(): void {
  try {
    storeLabelSettingsFromGlobals(useEditorUiStore.getState().rulerUnit);
  } catch {
    // closing must go on whatever happened to the settings
  }
}

export default function App() {
  // Inside the framework only when its bridge is there as the view first renders.
  const [native] = useState(isNativeHost);
  const closing = useRef(false);

  useEffect(() => {
    window.addEventListener('beforeunload', storeLabelSettings);
    if (!native) return () => window.removeEventListener('beforeunload', storeLabelSettings);

    let removed = false;
    let unlistenClose: UnlistenFn | undefined;
    // The first request keeps the window open until the settings are stored, then closes it again;
    // that second request (and any later one) finds the flag set and goes through.
    const onCloseRequested = async (event: CloseRequestedEvent) => {
      if (closing.current) return;
      closing.current = true;
      try {
        event.preventDefault();
      } catch {
        // the close then simply goes ahead
      }
      storeLabelSettings();
      try {
        await getCurrentWindow().close();
      } catch {
        // a refused close leaves the flag set: the next request closes without storing again
      }
    };
    try {
      getCurrentWindow()
        .onCloseRequested(onCloseRequested)
        .then(
          (unlisten) => {
            if (removed) unlisten();
            else unlistenClose = unlisten;
          },
          () => {},
        );
    } catch {
      // without the subscription the settings are still stored on unload
    }

    const readyTimer = setTimeout(() => {
      setComplete('frontend').catch((error) => {
        console.debug('Failed to signal frontend ready:', error);
      });
    }, READY_SIGNAL_DELAY_MS);

    return () => {
      removed = true;
      clearTimeout(readyTimer);
      window.removeEventListener('beforeunload', storeLabelSettings);
      unlistenClose?.();
    };
  }, [native]);

  return (
    <div className="app-root-shell font-sans">
      <EditorWorkspace />
    </div>
  );
}
