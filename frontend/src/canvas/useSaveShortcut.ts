import { useEffect } from 'react';

/**
 * Ctrl+S (Control only, not Command; Ctrl+Shift+S does not match) starts a save through the page-wide
 * save handle, also while a text field has the focus. The browser's own handling is always suppressed.
 */
export function useSaveShortcut() {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 's' || !event.ctrlKey) return;
      event.preventDefault();
      const handle = window.saveDialogRef;
      if (typeof handle?.handleSave !== 'function') return;
      try {
        Promise.resolve(handle.handleSave()).catch((error) => console.error('Save failed:', error));
      } catch (error) {
        console.error('Save failed:', error);
      }
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
