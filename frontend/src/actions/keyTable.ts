// The key table: which chord runs which editor action. The actions' shortcut texts, the user guide and
// the properties panel's list are written from it, so a chord stands here once.
//
// Keys are matched on the event's key value, so letters are case-sensitive: with Shift or Caps Lock they
// arrive in upper case (Ctrl+Shift+Z redoes, and with Caps Lock on Ctrl+Z redoes while Ctrl+A, C, V and
// X do nothing). A modifier a chord does not name is not looked at.

import type { ActionId, ActionParams } from './editorActions';

export interface Chord {
  /** The key values that match; the first is the one shown. */
  keys: readonly string[];
  /** 'ctrl': the Control or the Meta key is held; 'control': the Control key (Meta does not count). */
  ctrl?: 'ctrl' | 'control';
  alt?: true;
}

export interface KeyBinding {
  chord: Chord;
  action: ActionId;
  /** The browser's own handling of the key is suppressed (also when the action cannot run). */
  prevent: boolean;
  params?: (event: KeyboardEvent) => ActionParams;
  /** Also while a text field has the focus: watched on the window (workspace/useSaveShortcut.ts). */
  inTextFields?: true;
  /**
   * Held down, the key repeats faster than the views follow a write of many shapes: its writes are
   * made as they come and the views follow them at their own pace (workspace/repeatedKeys.ts). Not
   * for undo and redo: steps of other fields followed together cost the views their sum, and the
   * page would be held longer on one key than for any of them.
   */
  repeats?: true;
}

const nudgeStep = (event: KeyboardEvent): ActionParams => ({ step: event.shiftKey ? 10 : 1 });
const ctrl = (key: string, more: Partial<Chord> = {}): Chord => ({ keys: [key], ctrl: 'ctrl', ...more });

/** Tried in this order; the first match acts. */
export const KEY_BINDINGS: readonly KeyBinding[] = [
  { chord: { keys: ['Delete', 'Backspace'] }, action: 'delete', prevent: true },
  { chord: ctrl('a'), action: 'selectAll', prevent: true },
  { chord: { keys: ['Escape'] }, action: 'clearSelection', prevent: true },
  { chord: ctrl('z'), action: 'undo', prevent: true },
  { chord: { keys: ['y', 'Z'], ctrl: 'ctrl' }, action: 'redo', prevent: true },
  { chord: ctrl('x'), action: 'cut', prevent: true },
  { chord: ctrl('c'), action: 'copy', prevent: true },
  { chord: ctrl('v'), action: 'paste', prevent: true },
  { chord: ctrl(']', { alt: true }), action: 'bringToFront', prevent: true },
  { chord: ctrl(']'), action: 'bringForward', prevent: true },
  { chord: ctrl('[', { alt: true }), action: 'sendToBack', prevent: true },
  { chord: ctrl('['), action: 'sendBackward', prevent: true },
  // Other modifiers are not looked at: Ctrl+Arrow moves by 1 px like the bare arrow.
  { chord: { keys: ['ArrowLeft'] }, action: 'nudgeLeft', prevent: false, params: nudgeStep, repeats: true },
  { chord: { keys: ['ArrowUp'] }, action: 'nudgeUp', prevent: false, params: nudgeStep, repeats: true },
  { chord: { keys: ['ArrowRight'] }, action: 'nudgeRight', prevent: false, params: nudgeStep, repeats: true },
  { chord: { keys: ['ArrowDown'] }, action: 'nudgeDown', prevent: false, params: nudgeStep, repeats: true },
  { chord: ctrl('/'), action: 'openShortcutsHelp', prevent: true },
  // Control only, not Command; Ctrl+Shift+S does not match.
  { chord: { keys: ['s'], ctrl: 'control' }, action: 'save', prevent: true, inTextFields: true },
];

export function matchesChord({ keys, ctrl, alt }: Chord, event: KeyboardEvent): boolean {
  if (!keys.includes(event.key)) return false;
  if (ctrl === 'ctrl' && !(event.ctrlKey || event.metaKey)) return false;
  if (ctrl === 'control' && !event.ctrlKey) return false;
  return !alt || event.altKey;
}

const KEY_NAMES: Readonly<Record<string, string>> = { ArrowLeft: '←', ArrowUp: '↑', ArrowRight: '→', ArrowDown: '↓' };

/** The chord's first key as it is written: a letter in upper case, an arrow as its arrow. */
export function keyName(chord: Chord): string {
  const key = chord.keys[0];
  return KEY_NAMES[key] ?? (key.length === 1 ? key.toUpperCase() : key);
}

// The action's id is a plain string here: the actions table calls this while it is being built, and
// a name without a key throws when the table loads.
export function bindingOf(action: string): KeyBinding {
  const binding = KEY_BINDINGS.find((candidate) => candidate.action === action);
  if (!binding) throw new Error(`No key for the action ${action}`);
  return binding;
}

/** The action's chord as the actions table gives it: "Alt+Ctrl+]", "Ctrl+S", "Delete", "←". */
export function shortcutText(action: string): string {
  const { chord } = bindingOf(action);
  return [chord.alt && 'Alt', chord.ctrl && 'Ctrl', keyName(chord)].filter(Boolean).join('+');
}
