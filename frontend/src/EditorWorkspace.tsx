import { useEffect, useState } from 'react';
import { isNativeHost } from './bridge';
import CanvasStage from './canvas/CanvasStage';
import ExportDialog from './dialogs/export/ExportDialog';
import SaveDialog from './dialogs/save/SaveDialog';
import PropertiesPanel from './panels/properties/PropertiesPanel';
import QuickToolbar from './panels/quickToolbar/QuickToolbar';
import ContextButton from './workspace/ContextButton';
import { handleShortcutKey } from './workspace/shortcuts';
import { useEditorUiStore } from './store/editorUiStore';
import { loadFontFamilies, loadHandedOverDesign } from './workspace/startup';
import { exposeStoresForTests } from './workspace/testHooks';
import { useLabelSizePixels } from './workspace/useLabelSizePixels';
import { useWindowSize } from './workspace/useWindowSize';

/** The canvas gets the window less the sidebar and properties panel (64 + 280 px) across, and less 56 px down. */
export const CANVAS_WIDTH_OFFSET = 344;
export const CANVAS_HEIGHT_OFFSET = 56;

/** Subscribed on its own, so that showing the dialog redraws the dialog and not the whole frame. */
function ExportDialogSlot() {
  const isOpen = useEditorUiStore((s) => s.isExportDialogOpen);
  return <ExportDialog isOpen={isOpen} onClose={useEditorUiStore.getState().closeExportDialog} />;
}

/**
 * The editor frame: sidebar, header bar, properties panel and the workspace area with the canvas and
 * its floating controls. Owns the keyboard shortcuts and the window size the canvas size follows.
 */
export default function EditorWorkspace() {
  const [native] = useState(isNativeHost);
  const windowSize = useWindowSize();
  const labelSize = useLabelSizePixels();

  useEffect(() => {
    loadFontFamilies(native);
    loadHandedOverDesign();
    exposeStoresForTests();
    document.addEventListener('keydown', handleShortcutKey);
    return () => document.removeEventListener('keydown', handleShortcutKey);
  }, [native]);

  return (
    <div className="app-main-window">
      {/* Sidebar */}
      <aside className="app-sidebar" />
      <div className="flex min-w-0 flex-1 flex-col">
        {/* HeaderBar */}
        <header className="app-header drag shrink-0">
          <SaveDialog
            onSaveSuccess={(name) => console.log('Design saved successfully:', name)}
            onNavigateAfterSave={(target) => {
              window.location.href = target;
            }}
          />
        </header>
        <div className="flex min-h-0 flex-1">
          <PropertiesPanel />
          <main className="workspace-area relative min-w-0 flex-1 overflow-hidden">
            <QuickToolbar canvasSizePixels={labelSize} />
            <CanvasStage
              width={windowSize.width - CANVAS_WIDTH_OFFSET}
              height={windowSize.height - CANVAS_HEIGHT_OFFSET}
            />
            {/* BottomBar */}
            <ContextButton />
            {/* ContextMenu */}
          </main>
        </div>
      </div>
      {/* Dialogs, each shown while its flag in the UI store is set: user guide, label library, print,
          export, About. */}
      <ExportDialogSlot />
    </div>
  );
}
