import { useEffect } from 'react';
import { runAction } from '../actions/editorActions';
import { KEY_BINDINGS, matchesChord } from '../actions/keyTable';

const EVERYWHERE = KEY_BINDINGS.filter((binding) => binding.inTextFields);

/**
 * The chords of the key table that also work while a text field has the focus (Ctrl+S starts a save).
 * The browser's own handling is always suppressed.
 */
export function useSaveShortcut() {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const binding = EVERYWHERE.find((candidate) => matchesChord(candidate.chord, event));
      if (!binding) return;
      if (binding.prevent) event.preventDefault();
      runAction(binding.action, 'shortcut', binding.params?.(event));
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
