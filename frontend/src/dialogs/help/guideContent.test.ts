import { describe, expect, it } from 'vitest';
import { GUIDE_SHORTCUTS, splitMouseKeys } from './guideContent';

describe('the guide’s shortcut list', () => {
  it('lists the key texts in order, the bound ones as the action table writes them', () => {
    expect(GUIDE_SHORTCUTS.map(({ keys }) => keys)).toEqual([
      '[MOUSE] Scroll', '[MOUSE] Drag', '[MOUSE] Click', 'Shift + [MOUSE] Click', 'Delete / Backspace', 'Escape',
      'Ctrl + A', 'Ctrl + X', 'Ctrl + C', 'Ctrl + V', 'Ctrl + [', 'Ctrl + ]', 'Alt + Ctrl + [', 'Alt + Ctrl + ]',
      'Arrow keys', 'Shift + Arrow keys', 'Ctrl + Z', 'Ctrl + Y', 'Ctrl + /',
    ]);
  });
});

describe('splitMouseKeys', () => {
  it.each([
    ['[MOUSE] Scroll', { lead: '', gestures: ['Scroll'] }],
    ['Shift + [MOUSE] Click', { lead: 'Shift +', gestures: ['Click'] }],
    ['Ctrl + A', { lead: 'Ctrl + A', gestures: [] }],
    ['[MOUSE] Click [MOUSE] Drag', { lead: '', gestures: ['Click', 'Drag'] }],
  ])('%s', (keys, expected) => {
    expect(splitMouseKeys(keys)).toEqual(expected);
  });
});
