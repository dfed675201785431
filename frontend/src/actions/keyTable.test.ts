import { describe, expect, it } from 'vitest';
import { editorActions } from './editorActions';
import { KEY_BINDINGS, matchesChord, shortcutText } from './keyTable';

describe('the key table', () => {
  it('writes each chord as the actions have always shown it', () => {
    expect(Object.fromEntries(KEY_BINDINGS.map(({ action }) => [action, shortcutText(action)]))).toEqual({
      delete: 'Delete',
      selectAll: 'Ctrl+A',
      clearSelection: 'Escape',
      undo: 'Ctrl+Z',
      redo: 'Ctrl+Y',
      cut: 'Ctrl+X',
      copy: 'Ctrl+C',
      paste: 'Ctrl+V',
      bringToFront: 'Alt+Ctrl+]',
      bringForward: 'Ctrl+]',
      sendToBack: 'Alt+Ctrl+[',
      sendBackward: 'Ctrl+[',
      nudgeLeft: '←',
      nudgeUp: '↑',
      nudgeRight: '→',
      nudgeDown: '↓',
      openShortcutsHelp: 'Ctrl+/',
      save: 'Ctrl+S',
    });
    expect(editorActions.save.shortcut).toBe('Ctrl+S');
  });

  it('refuses an action without a key', () => {
    expect(() => shortcutText('openPrint')).toThrow('No key for the action openPrint');
  });

  const event = (key: string, mods: KeyboardEventInit = {}) => new KeyboardEvent('keydown', { key, ...mods });
  it.each<[string, KeyboardEventInit, string | undefined]>([
    ['s', { ctrlKey: true }, 'save'],
    // Save is Control only; Ctrl+Shift+S arrives as "S".
    ['s', { metaKey: true }, undefined],
    ['S', { ctrlKey: true, shiftKey: true }, undefined],
    ['z', { metaKey: true }, 'undo'],
    ['Z', { ctrlKey: true }, 'redo'],
    [']', { ctrlKey: true, altKey: true }, 'bringToFront'],
    [']', { ctrlKey: true }, 'bringForward'],
    ['Backspace', { ctrlKey: true }, 'delete'],
    ['ArrowUp', { ctrlKey: true }, 'nudgeUp'],
    ['a', {}, undefined],
  ])('%s %j runs %s', (key, mods, action) => {
    expect(KEY_BINDINGS.find(({ chord }) => matchesChord(chord, event(key, mods)))?.action).toBe(action);
  });
});
