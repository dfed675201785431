// What the properties panel shows with nothing selected: a hint and the editor's keyboard shortcuts.
// The keys themselves are handled by the workspace; this only lists them, a single action's chord as
// the key table (actions/keyTable.ts) holds it.

import { Layers } from 'lucide-react';
import type { ActionId } from '../../actions/editorActions';
import { bindingOf, keyName } from '../../actions/keyTable';

/** The chord as this list writes it: "Ctrl + Alt + ]". */
function keys(action: ActionId): string {
  const { chord } = bindingOf(action);
  return [chord.ctrl && 'Ctrl', chord.alt && 'Alt', keyName(chord)].filter(Boolean).join(' + ');
}

const SHORTCUT_GROUPS: readonly { title: string; rows: readonly [action: string, keys: string][] }[] = [
  {
    title: 'Selection & Editing',
    rows: [
      ['Select all', keys('selectAll')],
      ['Clear selection', keys('clearSelection')],
      ['Delete selection', 'Delete / Backspace'],
      ['Cut', keys('cut')],
      ['Copy', keys('copy')],
      ['Paste', keys('paste')],
    ],
  },
  {
    title: 'Object Manipulation',
    rows: [
      ['Move left/right', '← / →'],
      ['Move up/down', '↑ / ↓'],
      ['Move faster', 'Shift + Arrow'],
    ],
  },
  {
    title: 'History',
    rows: [
      ['Undo', keys('undo')],
      ['Redo', keys('redo')],
    ],
  },
  {
    title: 'Layer Management',
    rows: [
      ['Bring forward', keys('bringForward')],
      ['Send backward', keys('sendBackward')],
      ['Bring to front', keys('bringToFront')],
      ['Send to back', keys('sendToBack')],
    ],
  },
  {
    title: 'Canvas Navigation',
    rows: [
      ['Zoom in/out', 'Mouse Wheel'],
      ['Open shortcuts help', keys('openShortcutsHelp')],
    ],
  },
];

export function EmptyView() {
  return (
    <div className="text-center text-xs text-gray-500">
      <Layers size={32} className="mx-auto mb-2 text-gray-300" />
      <p>Select an object to view its properties.</p>
      <hr className="my-4 border-gray-200" />
      <h3 className="mb-3 text-sm font-medium text-gray-700">Keyboard Shortcuts</h3>
      {SHORTCUT_GROUPS.map(({ title, rows }) => (
        <section key={title} className="mb-3 text-left">
          <h4 className="mb-1 font-medium text-gray-600">{title}</h4>
          {rows.map(([action, keys]) => (
            <div key={action} className="flex items-center justify-between py-0.5">
              <span>{action}</span>
              <kbd className="rounded bg-gray-100 px-1.5 py-0.5 font-mono text-[11px] text-gray-600">{keys}</kbd>
            </div>
          ))}
        </section>
      ))}
    </div>
  );
}
