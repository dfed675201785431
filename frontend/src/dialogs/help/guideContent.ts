// What the user guide shows: its questions and its shortcut list. A shortcut row that is one editor
// action's chord takes its key text from the action table, which reads it from the key table;
// mouse gestures and keys that several actions share are written out here.

import { editorActions, type ActionId } from '../../actions/editorActions';

/** Marks a mouse gesture in a key text; the guide draws a pointer icon in its place. */
export const MOUSE_MARKER = '[MOUSE]';

export interface GuideShortcut {
  keys: string;
  description: string;
}

/** The actions that have a key chord: a guide row naming one without a chord does not compile. */
type ChordActionId = { [K in ActionId]: (typeof editorActions)[K] extends { shortcut: string } ? K : never }[ActionId];

type Row = { action: ChordActionId; description: string } | GuideShortcut;

const ROWS: readonly Row[] = [
  { keys: '[MOUSE] Scroll', description: 'Zoom in/out canvas' },
  { keys: '[MOUSE] Drag', description: 'Pan canvas / Move objects' },
  { keys: '[MOUSE] Click', description: 'Select an object' },
  { keys: 'Shift + [MOUSE] Click', description: 'Select multiple objects' },
  { keys: 'Delete / Backspace', description: 'Delete selected objects' },
  { action: 'clearSelection', description: 'Clear selection' },
  { action: 'selectAll', description: 'Select all objects' },
  { action: 'cut', description: 'Cut selected objects' },
  { action: 'copy', description: 'Copy selected objects' },
  { action: 'paste', description: 'Paste objects' },
  { action: 'sendBackward', description: 'Send backward' },
  { action: 'bringForward', description: 'Bring forward' },
  { action: 'sendToBack', description: 'Send to back' },
  { action: 'bringToFront', description: 'Bring to front' },
  { keys: 'Arrow keys', description: 'Move objects (1px)' },
  { keys: 'Shift + Arrow keys', description: 'Move objects faster (10px)' },
  { action: 'undo', description: 'Undo last action' },
  { action: 'redo', description: 'Redo last action' },
  { action: 'openShortcutsHelp', description: 'Open this help dialog' },
];

/** "Alt+Ctrl+[" as the guide writes it: "Alt + Ctrl + [". */
export function guideKeyText(chord: string): string {
  return chord.split('+').map((key) => key.trim()).join(' + ');
}

export const GUIDE_SHORTCUTS: readonly GuideShortcut[] = ROWS.map((row) =>
  'action' in row
    ? { keys: guideKeyText(editorActions[row.action].shortcut), description: row.description }
    : row,
);

/**
 * A key text split at its mouse markers: the text before the first (trimmed), then each piece after a
 * marker (trimmed), each of which the guide shows after a pointer icon.
 */
export function splitMouseKeys(keys: string): { lead: string; gestures: string[] } {
  const [lead, ...gestures] = keys.split(MOUSE_MARKER);
  return { lead: lead.trim(), gestures: gestures.map((piece) => piece.trim()) };
}

export type Tint = 'blue' | 'green' | 'yellow' | 'purple' | 'red';

export const GUIDE_QUESTIONS: readonly { question: string; answer: string; tint: Tint }[] = [
  {
    question: 'How do I add shapes to my design?',
    answer:
      'Use the left sidebar to select different shape tools (text, rectangle, circle, etc.), then click and drag on the canvas to create your shape.',
    tint: 'blue',
  },
  {
    question: 'How do I resize objects?',
    answer: 'Select an object and drag the corner handles to resize. Hold Shift while dragging to maintain proportions.',
    tint: 'green',
  },
  {
    question: 'How do I change object properties?',
    answer: 'Select an object and use the Properties panel on the right to modify colors, fonts, sizes, and other attributes.',
    tint: 'yellow',
  },
  {
    question: 'How do I export my design?',
    answer: 'Click the Export button in the header or use File menu to save as PNG or PDF with different DPI settings.',
    tint: 'purple',
  },
  {
    question: 'How do I print my labels?',
    answer: 'Click the Print button in the header, connect your WebUSB printer, and configure print settings like DPI and protocol.',
    tint: 'red',
  },
];
