// The editor's keyboard shortcuts: a key-down on the page runs the action the key table
// (actions/keyTable.ts) binds it to. The chords that also work in text fields (Ctrl+S) are watched on
// the window by useSaveShortcut instead.

import { runAction } from '../actions/editorActions';
import { KEY_BINDINGS, matchesChord } from '../actions/keyTable';
import { followHeldWrites, runRepeatedKey } from './repeatedKeys';

/** Typing in text fields never triggers a shortcut. */
export function isTextEntryTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.tagName === 'INPUT' || target.tagName === 'TEXTAREA' || target.isContentEditable;
}

const PAGE_BINDINGS = KEY_BINDINGS.filter((binding) => !binding.inTextFields);

/** Runs the shortcut of a key-down, if it is one; acts on the current shapes and selection. */
export function handleShortcutKey(event: KeyboardEvent): void {
  if (isTextEntryTarget(event.target)) return;
  const binding = PAGE_BINDINGS.find((candidate) => matchesChord(candidate.chord, event));
  if (!binding) return;
  if (binding.prevent) event.preventDefault();
  const run = () => runAction(binding.action, 'shortcut', binding.params?.(event));
  if (binding.repeats) {
    runRepeatedKey(run);
  } else {
    // Another shortcut acts on the design as the held keys left it, and may read the canvas.
    followHeldWrites();
    run();
  }
}
