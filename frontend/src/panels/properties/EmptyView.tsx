// What the properties panel shows with nothing selected: a hint and the editor's keyboard shortcuts.
// The keys themselves are handled by the workspace; this only lists them.

import { Layers } from 'lucide-react';

const SHORTCUT_GROUPS: readonly { title: string; rows: readonly [action: string, keys: string][] }[] = [
  {
    title: 'Selection & Editing',
    rows: [
      ['Select all', 'Ctrl + A'],
      ['Clear selection', 'Escape'],
      ['Delete selection', 'Delete / Backspace'],
      ['Cut', 'Ctrl + X'],
      ['Copy', 'Ctrl + C'],
      ['Paste', 'Ctrl + V'],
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
      ['Undo', 'Ctrl + Z'],
      ['Redo', 'Ctrl + Y'],
    ],
  },
  {
    title: 'Layer Management',
    rows: [
      ['Bring forward', 'Ctrl + ]'],
      ['Send backward', 'Ctrl + ['],
      ['Bring to front', 'Ctrl + Alt + ]'],
      ['Send to back', 'Ctrl + Alt + ['],
    ],
  },
  {
    title: 'Canvas Navigation',
    rows: [
      ['Zoom in/out', 'Mouse Wheel'],
      ['Open shortcuts help', 'Ctrl + /'],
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
