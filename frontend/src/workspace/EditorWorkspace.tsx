import { useEffect, useState, type ReactNode } from 'react';
import { runAction } from '../actions/editorActions';
import { isNativeHost } from '../bridge';
import CanvasStage from '../canvas/CanvasStage';
import BottomBar from '../chrome/BottomBar';
import ContextButton from '../chrome/ContextButton';
import ContextMenu from '../chrome/ContextMenu';
import { useHeaderTitle } from '../store/documentState';
import HeaderBar from '../chrome/HeaderBar';
import Sidebar from '../chrome/Sidebar';
import ExportDialog from '../dialogs/export/ExportDialog';
import ViewBoundary from '../dialogs/frame/ViewBoundary';
import AboutDialog from '../dialogs/help/AboutDialog';
import ShortcutsHelp from '../dialogs/help/ShortcutsHelp';
import ImageProcessingDialog from '../dialogs/imageProcessing/ImageProcessingDialog';
import OpenDialog from '../dialogs/library/OpenDialog';
import PrintDialog from '../dialogs/print/PrintDialog';
import ShapeGalleryDialog from '../dialogs/shapeGallery/ShapeGalleryDialog';
import PropertiesPanel from '../panels/properties/PropertiesPanel';
import QuickToolbar from '../panels/quickToolbar/QuickToolbar';
import { showErrorAlert } from '../dialogs/frame/alerts';
import { setEditRefusalListener } from '../store/designStore';
import { useEditorUiStore } from '../store/editorUiStore';
import { keepSelectionInFields } from './pageSelection';
import { followHeldWrites } from './repeatedKeys';
import { handleShortcutKey } from './shortcuts';
import { useSaveShortcut } from './useSaveShortcut';
import { loadFontFamilies, loadHandedOverDesign } from './startup';
import { exposeStoresForTests } from './testHooks';
import { useLabelSizePixels } from './useLabelSizePixels';
import { useWindowSize } from './useWindowSize';

/** The canvas gets the window less the sidebar and properties panel (64 + 280 px) across, and less 56 px down. */
export const CANVAS_WIDTH_OFFSET = 344;
export const CANVAS_HEIGHT_OFFSET = 56;

// Each dialog is subscribed on its own, so that showing it redraws the dialog and not the whole frame.
function OpenDialogSlot() {
  const isOpen = useEditorUiStore((s) => s.isOpenDialogOpen);
  return <OpenDialog isOpen={isOpen} onClose={useEditorUiStore.getState().closeOpenDialog} />;
}

function ExportDialogSlot() {
  const isOpen = useEditorUiStore((s) => s.isExportDialogOpen);
  return <ExportDialog isOpen={isOpen} onClose={useEditorUiStore.getState().closeExportDialog} />;
}

function PrintDialogSlot() {
  const isOpen = useEditorUiStore((s) => s.isPrintDialogOpen);
  return <PrintDialog isOpen={isOpen} onClose={useEditorUiStore.getState().closePrintDialog} />;
}

function ShapeGallerySlot() {
  const isOpen = useEditorUiStore((s) => s.isShapeGalleryOpen);
  return <ShapeGalleryDialog isOpen={isOpen} onClose={useEditorUiStore.getState().closeShapeGallery} />;
}

function ImageProcessingSlot() {
  const isOpen = useEditorUiStore((s) => s.isImageProcessingOpen);
  const file = useEditorUiStore((s) => s.imageProcessingFile);
  return <ImageProcessingDialog isOpen={isOpen} imageFile={file} onClose={useEditorUiStore.getState().closeImageProcessing} />;
}

function HelpSlots() {
  const guideOpen = useEditorUiStore((s) => s.isShortcutsHelpOpen);
  const aboutOpen = useEditorUiStore((s) => s.isAboutDialogOpen);
  const { closeShortcutsHelp, closeAboutDialog } = useEditorUiStore.getState();
  return (
    <>
      <ShortcutsHelp isOpen={guideOpen} onClose={closeShortcutsHelp} />
      <AboutDialog isOpen={aboutOpen} onClose={closeAboutDialog} />
    </>
  );
}

const DIALOG_SLOTS: readonly [view: string, slot: () => ReactNode][] = [
  ['The label library', OpenDialogSlot],
  ['The print dialog', PrintDialogSlot],
  ['The export dialog', ExportDialogSlot],
  ['The shape gallery', ShapeGallerySlot],
  ['The image processing dialog', ImageProcessingSlot],
  ['The user guide', HelpSlots],
];

/**
 * The editor frame: sidebar, header bar, properties panel and the workspace area with the canvas and
 * its floating controls. Owns the keyboard shortcuts and the window size the canvas size follows.
 */
export default function EditorWorkspace() {
  const [native] = useState(isNativeHost);
  const windowSize = useWindowSize();
  const labelSize = useLabelSizePixels();
  const title = useHeaderTitle();
  useSaveShortcut();

  useEffect(() => {
    loadFontFamilies(native);
    loadHandedOverDesign();
    exposeStoresForTests();
    // An edit past a bound of the design file is refused as it is made, not by a later import. The
    // alert comes once the refusing handler is done: it takes the focus, which would end a text
    // being typed before the field is put back to what the design took.
    setEditRefusalListener((message) => queueMicrotask(() => showErrorAlert('Design Limit Reached', message)));
    document.addEventListener('keydown', handleShortcutKey);
    // A press finds the shapes where the held keys put them (a drag starts from their nodes).
    window.addEventListener('pointerdown', followHeldWrites, true);
    const stopKeepingSelection = keepSelectionInFields();
    return () => {
      document.removeEventListener('keydown', handleShortcutKey);
      window.removeEventListener('pointerdown', followHeldWrites, true);
      stopKeepingSelection();
    };
  }, [native]);

  // Each view behind a boundary of its own: one that fails is left out, the others stay usable.
  return (
    <div className="app-main-window">
      <ViewBoundary view="The sidebar">
        <Sidebar />
      </ViewBoundary>
      <div className="flex min-w-0 flex-1 flex-col">
        <ViewBoundary view="The header bar">
          <HeaderBar title={title} />
        </ViewBoundary>
        <div className="flex min-h-0 flex-1">
          <ViewBoundary view="The properties panel" fallback={<aside className="w-[280px] shrink-0" />}>
            <PropertiesPanel />
          </ViewBoundary>
          <main className="workspace-area relative min-w-0 flex-1 overflow-hidden">
            <ViewBoundary view="The quick toolbar">
              <QuickToolbar canvasSizePixels={labelSize} />
            </ViewBoundary>
            <ViewBoundary view="The canvas">
              <CanvasStage
                width={windowSize.width - CANVAS_WIDTH_OFFSET}
                height={windowSize.height - CANVAS_HEIGHT_OFFSET}
              />
            </ViewBoundary>
            <ViewBoundary view="The bottom bar">
              <BottomBar />
            </ViewBoundary>
            <ViewBoundary view="The context menu">
              <ContextButton />
              <ContextMenu
                offsetX={-CANVAS_WIDTH_OFFSET}
                offsetY={-CANVAS_HEIGHT_OFFSET}
                onAction={(action) => runAction(action, 'contextMenu')}
              />
            </ViewBoundary>
          </main>
        </div>
      </div>
      {/* Dialogs, each shown while its flag in the UI store is set: user guide, label library, print,
          export, About. */}
      {DIALOG_SLOTS.map(([view, Slot]) => (
        <ViewBoundary key={view} view={view}>
          <Slot />
        </ViewBoundary>
      ))}
    </div>
  );
}
