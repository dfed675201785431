// The main window's title bar: the design's name and size (a click renames it), Undo and Redo, Save,
// Print and Export, and the window buttons. Free space on the bar drags the window; every control is
// kept out of the drag region so that it stays clickable.

import { FileOutput, Printer, Redo, Save, Undo, type LucideIcon } from 'lucide-react';
import { useEffect, useState } from 'react';
import type { ActionId } from '../actions/editorActions';
import { useAction } from '../actions/useAction';
import { NamePrompt } from '../dialogs/frame/NamePrompt';
import SaveDialog from '../dialogs/save/SaveDialog';
import { followDocument } from '../store/documentState';
import { renameDesign } from './renameDesign';
import WindowButtons from './WindowButtons';
import { followWindowState, initialWindowButtonsState, type WindowButtonsState } from './windowControls';
import { designGlobal } from '../model/labelSettings';

const ICON_BUTTON =
  'no-drag flex h-8 w-10 items-center justify-center text-[var(--apple-text-primary)] hover:bg-gray-100 disabled:cursor-default disabled:opacity-50 disabled:hover:bg-transparent';

function ActionButton({ action, icon: Icon, className = '' }: { action: ActionId; icon: LucideIcon; className?: string }) {
  const { label, available, run } = useAction(action, 'header');
  return (
    <button type="button" className={`${ICON_BUTTON} ${className}`} title={label} aria-label={label} disabled={!available} onClick={run}>
      <Icon size={18} />
    </button>
  );
}

export interface HeaderBarProps {
  /** "{name} ({width} × {height}{unit})" */
  title: string;
}

export default function HeaderBar({ title }: HeaderBarProps) {
  const [windowState, setWindowState] = useState<WindowButtonsState>(initialWindowButtonsState);
  // The prompt starts from the name as it is when the title is clicked.
  const [rename, setRename] = useState<{ open: boolean; from: string }>({ open: false, from: '' });

  useEffect(() => followDocument(), []);
  useEffect(() => followWindowState((change) => setWindowState((s) => ({ ...s, ...change }))), []);

  const showWindowButtons = windowState.available && !windowState.mac;
  return (
    <header className="app-header drag relative z-20 flex shrink-0 items-center justify-between px-4">
      <button
        type="button"
        className="no-drag min-w-0 truncate text-[18px] font-medium hover:text-[var(--apple-accent-color)] hover:underline"
        title="Click to rename"
        onClick={() => setRename({ open: true, from: designGlobal('labelName') || 'New Label' })}
      >
        {title}
      </button>
      <div className="flex shrink-0 items-center gap-2">
        <div className="flex overflow-hidden rounded-md border border-gray-200 bg-white">
          <ActionButton action="undo" icon={Undo} />
          <ActionButton action="redo" icon={Redo} />
        </div>
        {/* Save runs the save flow's handle, which the save dialogs below publish. */}
        <ActionButton action="save" icon={Save} className="rounded-md" />
        <SaveDialog
          onSaveSuccess={(name) => console.log('Design saved successfully:', name)}
          onNavigateAfterSave={(target) => {
            window.location.href = target;
          }}
        />
        <ActionButton action="openPrint" icon={Printer} className="rounded-md border border-gray-200 bg-white" />
        <ActionButton action="openExport" icon={FileOutput} className="rounded-md border border-gray-200 bg-white" />
        {showWindowButtons && (
          <>
            <div className="h-6 w-px bg-[var(--apple-border-color)]" />
            <WindowButtons
              maximized={windowState.maximized}
              onMaximizedChange={(maximized) => setWindowState((s) => ({ ...s, maximized }))}
            />
          </>
        )}
      </div>
      <NamePrompt
        isOpen={rename.open}
        onClose={() => setRename((r) => ({ ...r, open: false }))}
        onConfirm={renameDesign}
        title="Rename Label"
        label="Label Name"
        placeholder="Enter label name"
        initialValue={rename.from}
        confirmButtonText="Rename"
        cancelButtonText="Cancel"
      />
    </header>
  );
}
