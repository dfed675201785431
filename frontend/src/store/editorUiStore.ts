import { create } from 'zustand';
import { getStoredRulerUnit, type RulerUnit } from '../model/labelSettings';

export type ActivePanel = 'properties' | 'layers';
export type SelectionSource = 'canvas' | 'layers' | null;

export interface Position {
  x: number;
  y: number;
}

/** The first five are the faces the front end serves itself. */
export const BUILTIN_FONT_FAMILIES: readonly string[] = [
  'Manrope',
  'Oswald',
  'Product Sans',
  'Elite Math',
  'Courier Tiklon',
  'Segoe UI',
  'Calibri',
  'Arial',
  'Times New Roman',
  'Verdana',
  'Tahoma',
  'Georgia',
  'Courier New',
];

export interface EditorUiState {
  activePanel: ActivePanel;
  selectionSource: SelectionSource;
  isGridVisible: boolean;
  isRulerVisible: boolean;
  rulerUnit: RulerUnit;
  fontFamilies: string[];
  isExportDialogOpen: boolean;
  isOpenDialogOpen: boolean;
  isPrintDialogOpen: boolean;
  isShortcutsHelpOpen: boolean;
  isAboutDialogOpen: boolean;
  isShapeGalleryOpen: boolean;
  isImageProcessingOpen: boolean;
  /** The bottom bar's label setup dialog shown. */
  isLabelSetupOpen: boolean;
  /** The image file last chosen for the image processing dialog; kept when the dialog closes. */
  imageProcessingFile: File | null;
  /** A save is waiting for the label store: the Save controls are disabled and further saves ignored. */
  isSaving: boolean;
  isContextMenuVisible: boolean;
  contextMenuPosition: Position;
  isContextButtonVisible: boolean;
  contextButtonPosition: Position;
}

export interface EditorUiActions {
  setActivePanel: (panel: ActivePanel) => void;
  toggleGrid: () => void;
  toggleRuler: () => void;
  setRulerUnit: (unit: RulerUnit) => void;
  openExportDialog: () => void;
  closeExportDialog: () => void;
  openOpenDialog: () => void;
  closeOpenDialog: () => void;
  openPrintDialog: () => void;
  closePrintDialog: () => void;
  openShortcutsHelp: () => void;
  closeShortcutsHelp: () => void;
  openAboutDialog: () => void;
  closeAboutDialog: () => void;
  openShapeGallery: () => void;
  closeShapeGallery: () => void;
  openImageProcessing: (file: File) => void;
  closeImageProcessing: () => void;
  setSaving: (saving: boolean) => void;
  openLabelSetup: () => void;
  closeLabelSetup: () => void;
  openContextMenu: (position: Position) => void;
  closeContextMenu: () => void;
  showContextButton: (position: Position) => void;
  hideContextButton: () => void;
  setSelectionSource: (source: SelectionSource) => void;
  setFontFamilies: (families: string[]) => void;
  appendFontFamilies: (families: string[]) => void;
}

export type EditorUiStore = EditorUiState & EditorUiActions;

/** Keeps each name at its first place. */
function withoutRepeats(names: readonly string[]): string[] {
  return [...new Set(names)];
}

export function initialEditorUiState(): EditorUiState {
  return {
    activePanel: 'properties',
    selectionSource: null,
    isGridVisible: true,
    isRulerVisible: true,
    rulerUnit: getStoredRulerUnit(),
    fontFamilies: [...BUILTIN_FONT_FAMILIES],
    isExportDialogOpen: false,
    isOpenDialogOpen: false,
    isPrintDialogOpen: false,
    isShortcutsHelpOpen: false,
    isAboutDialogOpen: false,
    isShapeGalleryOpen: false,
    isImageProcessingOpen: false,
    isLabelSetupOpen: false,
    imageProcessingFile: null,
    isSaving: false,
    isContextMenuVisible: false,
    contextMenuPosition: { x: 0, y: 0 },
    isContextButtonVisible: false,
    contextButtonPosition: { x: 0, y: 0 },
  };
}

export const useEditorUiStore = create<EditorUiStore>()((set) => ({
  ...initialEditorUiState(),
  setActivePanel: (activePanel) => set({ activePanel }),
  toggleGrid: () => set((s) => ({ isGridVisible: !s.isGridVisible })),
  toggleRuler: () => set((s) => ({ isRulerVisible: !s.isRulerVisible })),
  setRulerUnit: (rulerUnit) => set({ rulerUnit }),
  openExportDialog: () => set({ isExportDialogOpen: true }),
  closeExportDialog: () => set({ isExportDialogOpen: false }),
  openOpenDialog: () => set({ isOpenDialogOpen: true }),
  closeOpenDialog: () => set({ isOpenDialogOpen: false }),
  openPrintDialog: () => set({ isPrintDialogOpen: true }),
  closePrintDialog: () => set({ isPrintDialogOpen: false }),
  openShortcutsHelp: () => set({ isShortcutsHelpOpen: true }),
  closeShortcutsHelp: () => set({ isShortcutsHelpOpen: false }),
  openAboutDialog: () => set({ isAboutDialogOpen: true }),
  closeAboutDialog: () => set({ isAboutDialogOpen: false }),
  openShapeGallery: () => set({ isShapeGalleryOpen: true }),
  closeShapeGallery: () => set({ isShapeGalleryOpen: false }),
  openImageProcessing: (imageProcessingFile) => set({ isImageProcessingOpen: true, imageProcessingFile }),
  closeImageProcessing: () => set({ isImageProcessingOpen: false }),
  setSaving: (isSaving) => set({ isSaving }),
  openLabelSetup: () => set({ isLabelSetupOpen: true }),
  closeLabelSetup: () => set({ isLabelSetupOpen: false }),
  openContextMenu: ({ x, y }) => set({ isContextMenuVisible: true, contextMenuPosition: { x, y } }),
  closeContextMenu: () => set({ isContextMenuVisible: false }),
  showContextButton: ({ x, y }) => set({ isContextButtonVisible: true, contextButtonPosition: { x, y } }),
  hideContextButton: () => set({ isContextButtonVisible: false }),
  setSelectionSource: (selectionSource) => set({ selectionSource }),
  setFontFamilies: (families) => set({ fontFamilies: withoutRepeats(families) }),
  appendFontFamilies: (families) => set((s) => ({ fontFamilies: withoutRepeats([...s.fontFamilies, ...families]) })),
}));

/** The font list of the page's style (`--font-interface` on the root element), else the built-in list. */
export function getInterfaceFontFamilies(): string[] {
  try {
    const value = getComputedStyle(document.documentElement).getPropertyValue('--font-interface');
    const families = value
      .trim()
      .replace(/"/g, '')
      .split(/[,\r\n]/)
      .map((name) => name.trim())
      .filter((name) => name !== '');
    return families.length > 0 ? families : [...BUILTIN_FONT_FAMILIES];
  } catch (error) {
    console.warn('Failed to load font interface:', error);
    return [...BUILTIN_FONT_FAMILIES];
  }
}
