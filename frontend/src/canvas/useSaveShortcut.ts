import { useEffect } from 'react';
import { runAction } from '../actions/editorActions';

/**
 * Ctrl+S (Control only, not Command; Ctrl+Shift+S does not match) starts a save, also while a text
 * field has the focus. The browser's own handling is always suppressed.
 */
export function useSaveShortcut() {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 's' || !event.ctrlKey) return;
      event.preventDefault();
      runAction('save', 'shortcut');
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
