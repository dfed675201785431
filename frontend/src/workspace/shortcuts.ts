// The editor's keyboard shortcuts: which key-down runs which editor action. Keys are matched on the
// event's key value, so letters are case-sensitive: with Shift or Caps Lock they arrive in upper case
// (Ctrl+Shift+Z redoes, and with Caps Lock on Ctrl+Z redoes while Ctrl+A, C, V and X do nothing).
// Ctrl means the Control or the Meta key. Ctrl+S is the canvas's (it also works in text fields).

import { runAction, type ActionId, type ActionParams } from '../actions/editorActions';

/** Typing in text fields never triggers a shortcut. */
export function isTextEntryTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.tagName === 'INPUT' || target.tagName === 'TEXTAREA' || target.isContentEditable;
}

interface KeyBinding {
  matches: (key: string, ctrl: boolean, event: KeyboardEvent) => boolean;
  action: ActionId;
  /** The browser's own handling of the key is suppressed (also when the action cannot run). */
  prevent: boolean;
  params?: (event: KeyboardEvent) => ActionParams;
}

const nudgeStep = (event: KeyboardEvent): ActionParams => ({ step: event.shiftKey ? 10 : 1 });

/** Tried in this order; the first match acts. */
export const KEY_BINDINGS: readonly KeyBinding[] = [
  { matches: (key) => key === 'Delete' || key === 'Backspace', action: 'delete', prevent: true },
  { matches: (key, ctrl) => key === 'a' && ctrl, action: 'selectAll', prevent: true },
  { matches: (key) => key === 'Escape', action: 'clearSelection', prevent: true },
  { matches: (key, ctrl) => key === 'z' && ctrl, action: 'undo', prevent: true },
  { matches: (key, ctrl) => (key === 'y' || key === 'Z') && ctrl, action: 'redo', prevent: true },
  { matches: (key, ctrl) => key === 'x' && ctrl, action: 'cut', prevent: true },
  { matches: (key, ctrl) => key === 'c' && ctrl, action: 'copy', prevent: true },
  { matches: (key, ctrl) => key === 'v' && ctrl, action: 'paste', prevent: true },
  { matches: (key, ctrl, e) => key === ']' && ctrl && e.altKey, action: 'bringToFront', prevent: true },
  { matches: (key, ctrl) => key === ']' && ctrl, action: 'bringForward', prevent: true },
  { matches: (key, ctrl, e) => key === '[' && ctrl && e.altKey, action: 'sendToBack', prevent: true },
  { matches: (key, ctrl) => key === '[' && ctrl, action: 'sendBackward', prevent: true },
  // Other modifiers are not looked at: Ctrl+Arrow moves by 1 px like the bare arrow.
  { matches: (key) => key === 'ArrowLeft', action: 'nudgeLeft', prevent: false, params: nudgeStep },
  { matches: (key) => key === 'ArrowUp', action: 'nudgeUp', prevent: false, params: nudgeStep },
  { matches: (key) => key === 'ArrowRight', action: 'nudgeRight', prevent: false, params: nudgeStep },
  { matches: (key) => key === 'ArrowDown', action: 'nudgeDown', prevent: false, params: nudgeStep },
  { matches: (key, ctrl) => key === '/' && ctrl, action: 'openShortcutsHelp', prevent: true },
];

/** Runs the shortcut of a key-down, if it is one; acts on the current shapes and selection. */
export function handleShortcutKey(event: KeyboardEvent): void {
  if (isTextEntryTarget(event.target)) return;
  const ctrl = event.ctrlKey || event.metaKey;
  const binding = KEY_BINDINGS.find((candidate) => candidate.matches(event.key, ctrl, event));
  if (!binding) return;
  if (binding.prevent) event.preventDefault();
  runAction(binding.action, 'shortcut', binding.params?.(event));
}
