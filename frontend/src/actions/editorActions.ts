// The editor's actions, each written once with its label, shortcut text and the rule that says when it
// can run. The keyboard shortcuts, the header's buttons, the sidebar and the context menu all run them
// through `runAction`; views read `isActionAvailable` / `actionLabel` (or the `useAction` hook) for their
// enabled state and text. Actions read the stores at the moment they run, so no view context is needed.
//
// Adding one: a new entry below (its key is the action's id), then call `runAction('id', source)` from
// the view, and bind a key to it in keyTable.ts when it has one (its `shortcut` then reads the chord).

import { defaultShapeSize } from '../model/shapes';
import { useDesignStore, type DesignState } from '../store/designStore';
import { useEditorUiStore, type EditorUiStore } from '../store/editorUiStore';
import { movableInZOrder, selectedInZOrder } from '../store/selectedShapes';
import { shortcutText } from './keyTable';
import { movableByOneStep, selectionInLayerOrder } from './layerOrder';
import { designGlobal } from '../model/labelSettings';

/** Where an action was started from. */
export type ActionSource = 'contextMenu' | 'shortcut' | 'header' | 'sidebar' | 'quickToolbar' | 'layers' | 'bottomBar';

/** What the stores hold when an action is looked at or run. */
export interface EditorState {
  design: DesignState;
  ui: EditorUiStore;
}

export interface ActionParams {
  /** Distance of a nudge, in design px. */
  step?: number;
}

export interface EditorAction {
  label: string | ((state: EditorState) => string);
  /** The key chord as the user guide and tooltips show it, from the key table (keyTable.ts). */
  shortcut?: string;
  /** When false the action does nothing and its controls are disabled; missing means always. */
  isAvailable?: (state: EditorState) => boolean;
  run: (state: EditorState, source: ActionSource, params: ActionParams) => void;
}

const hasSelection = ({ design }: EditorState) => design.selectedShapes.length > 0;
const selected = ({ design }: EditorState) => [...design.selectedShapes];

/** Every selected shape is locked (false for an empty selection). */
export function isSelectionLocked({ design }: EditorState): boolean {
  const shapes = selectedInZOrder(design);
  return shapes.length > 0 && shapes.every((shape) => shape.locked);
}

/** Moves every selected shape (locked ones too) in one update, so quick repeats fold into one undo step. */
function nudge(axis: 'x' | 'y', sign: 1 | -1) {
  return ({ design }: EditorState, _source: ActionSource, { step = 1 }: ActionParams) => {
    const changes = selectedInZOrder(design).map((shape) => ({ id: shape.id, props: { [axis]: shape[axis] + sign * step } }));
    if (changes.length) design.updateShapes(changes);
  };
}

const layerMove = (run: (design: DesignState) => void): EditorAction['run'] => ({ design }) => run(design);

export const editorActions = {
  // ---- the selection ----
  duplicate: {
    label: 'Duplicate',
    isAvailable: hasSelection,
    run: (s) => s.design.duplicateShapes(selected(s)),
  },
  delete: {
    label: 'Delete',
    shortcut: shortcutText('delete'),
    isAvailable: hasSelection,
    run: (s) => s.design.deleteShapes(selected(s)),
  },
  lock: {
    label: (s) => (isSelectionLocked(s) ? 'Unlock' : 'Lock'),
    isAvailable: hasSelection,
    // "Lock" locks every selected shape (only the unlocked ones are flipped); "Unlock" shows only when all
    // are locked and unlocks them all.
    run: (s) => {
      const unlocked = movableInZOrder(s.design).map((shape) => shape.id);
      s.design.toggleShapesLocked(isSelectionLocked(s) ? selected(s) : unlocked);
    },
  },
  bringForward: {
    label: 'Move Forward',
    shortcut: shortcutText('bringForward'),
    isAvailable: hasSelection,
    run: layerMove((d) => d.moveShapesUpLayer(movableByOneStep(d.shapes, d.selectedShapes, 'top'))),
  },
  sendBackward: {
    label: 'Move Backward',
    shortcut: shortcutText('sendBackward'),
    isAvailable: hasSelection,
    run: layerMove((d) => d.moveShapesDownLayer(movableByOneStep(d.shapes, d.selectedShapes, 'bottom'))),
  },
  // Taken out and put in bottom-most first at the top (top-most first at the bottom), so the moved
  // shapes keep their order among themselves.
  bringToFront: {
    label: 'Move to Front',
    shortcut: shortcutText('bringToFront'),
    isAvailable: hasSelection,
    run: layerMove((d) =>
      d.moveShapesToLayer(selectionInLayerOrder(d.shapes, d.selectedShapes, 'bottom-first'), d.shapes.length - 1),
    ),
  },
  sendToBack: {
    label: 'Move to Back',
    shortcut: shortcutText('sendToBack'),
    isAvailable: hasSelection,
    run: layerMove((d) => d.moveShapesToLayer(selectionInLayerOrder(d.shapes, d.selectedShapes, 'top-first'), 0)),
  },
  selectAll: {
    label: 'Select All',
    shortcut: shortcutText('selectAll'),
    run: (s) => s.design.selectAllShapes(),
  },
  clearSelection: {
    label: 'Deselect',
    shortcut: shortcutText('clearSelection'),
    run: (s) => s.design.clearSelection(),
  },
  nudgeLeft: { label: 'Move Left', shortcut: shortcutText('nudgeLeft'), run: nudge('x', -1) },
  nudgeUp: { label: 'Move Up', shortcut: shortcutText('nudgeUp'), run: nudge('y', -1) },
  nudgeRight: { label: 'Move Right', shortcut: shortcutText('nudgeRight'), run: nudge('x', 1) },
  nudgeDown: { label: 'Move Down', shortcut: shortcutText('nudgeDown'), run: nudge('y', 1) },

  // ---- history and clipboard ----
  undo: {
    label: 'Undo',
    shortcut: shortcutText('undo'),
    isAvailable: (s) => s.design.history.canUndo,
    run: (s) => s.design.history.undo(),
  },
  redo: {
    label: 'Redo',
    shortcut: shortcutText('redo'),
    isAvailable: (s) => s.design.history.canRedo,
    run: (s) => s.design.history.redo(),
  },
  // Copy and cut run with nothing selected too: they empty the clipboard, so a paste then adds nothing.
  cut: {
    label: 'Cut',
    shortcut: shortcutText('cut'),
    run: (s) => {
      const cut = selected(s);
      s.design.copyShapes();
      useDesignStore.getState().deleteShapes(cut);
    },
  },
  copy: {
    label: 'Copy',
    shortcut: shortcutText('copy'),
    run: (s) => s.design.copyShapes(),
  },
  paste: {
    label: 'Paste',
    shortcut: shortcutText('paste'),
    isAvailable: (s) => s.design.clipboard.length > 0,
    run: (s) => s.design.pasteShapes(),
  },

  // ---- new shapes, sized from the label's shorter side ----
  addText: {
    label: 'Add Text',
    run: (s) =>
      s.design.addShape('text', {
        width: defaultShapeSize(1.1, 5, 70),
        height: defaultShapeSize(0.15, 2, 10),
        fontSize: defaultShapeSize(0.1, 2, 10),
      }),
  },
  addPathText: {
    label: 'Add Path Text',
    run: (s) =>
      s.design.addShape('path-text', {
        width: defaultShapeSize(0.7, 5, 50),
        height: defaultShapeSize(0.7, 5, 50),
        fontSize: defaultShapeSize(0.1, 2, 10),
      }),
  },
  addBarcode: {
    label: 'Add Barcode',
    run: (s) =>
      s.design.addShape('barcode', {
        width: defaultShapeSize(0.7, 5, 50),
        height: defaultShapeSize(0.35, 5, 20),
        fontSize: defaultShapeSize(0.08, 1, 8),
      }),
  },
  addQrCode: {
    label: 'Add QR Code',
    run: (s) => s.design.addShape('qrcode', { width: defaultShapeSize(0.5, 5, 35), height: defaultShapeSize(0.5, 5, 35) }),
  },

  // ---- documents and dialogs ----
  save: {
    label: 'Save',
    shortcut: shortcutText('save'),
    // One save at a time: while one waits for the label store, Save is disabled and Ctrl+S does nothing.
    isAvailable: ({ ui }) => !ui.isSaving,
    // The save component publishes its handle while it is there; without it there is nothing to do.
    run: () => {
      const handle = designGlobal('saveDialogRef');
      if (typeof handle?.handleSave !== 'function') return;
      try {
        Promise.resolve(handle.handleSave()).catch((error) => console.error('Save failed:', error));
      } catch (error) {
        console.error('Save failed:', error);
      }
    },
  },
  openLibrary: { label: 'Open', run: (s) => s.ui.openOpenDialog() },
  openPrint: { label: 'Print', run: (s) => s.ui.openPrintDialog() },
  openExport: { label: 'Export', run: (s) => s.ui.openExportDialog() },
  openLabelSetup: { label: 'Configure Label Size', run: (s) => s.ui.openLabelSetup() },
  openShapeGallery: { label: 'Add Shape', run: (s) => s.ui.openShapeGallery() },
  openAbout: { label: 'About', run: (s) => s.ui.openAboutDialog() },
  openShortcutsHelp: { label: 'User Guide', shortcut: shortcutText('openShortcutsHelp'), run: (s) => s.ui.openShortcutsHelp() },
  showLayers: { label: 'Layers', run: (s) => s.ui.setActivePanel('layers') },
} satisfies Record<string, EditorAction>;

export type ActionId = keyof typeof editorActions;

export function editorState(): EditorState {
  return { design: useDesignStore.getState(), ui: useEditorUiStore.getState() };
}

function actionOf(id: ActionId): EditorAction {
  return editorActions[id];
}

export function isActionAvailable(id: ActionId, state: EditorState = editorState()): boolean {
  return actionOf(id).isAvailable?.(state) ?? true;
}

export function actionLabel(id: ActionId, state: EditorState = editorState()): string {
  const { label } = actionOf(id);
  return typeof label === 'function' ? label(state) : label;
}

/** Runs the action when it is available; answers whether it ran. */
export function runAction(id: ActionId, source: ActionSource, params: ActionParams = {}): boolean {
  const state = editorState();
  if (!isActionAvailable(id, state)) return false;
  actionOf(id).run(state, source, params);
  return true;
}
