import { beforeEach, describe, expect, it, vi } from 'vitest';
import { LABEL_SETTINGS_KEY } from '../model/labelSettings';
import { BUILTIN_FONT_FAMILIES, getInterfaceFontFamilies, initialEditorUiState, useEditorUiStore } from './editorUiStore';

const fresh = useEditorUiStore.getState();
const ui = () => useEditorUiStore.getState();

beforeEach(() => {
  useEditorUiStore.setState(fresh, true);
  localStorage.clear();
  document.documentElement.style.removeProperty('--font-interface');
});

describe('initial ruler unit', () => {
  const record = { version: 1, widthMm: 80, heightMm: 50, marginMm: 2, labelType: 'rectangle', rulerUnit: 'in' };
  it.each([
    ['no record', undefined, 'mm'],
    ['a valid record in inches', record, 'in'],
    ['an invalid record (300 mm wide)', { ...record, widthMm: 300 }, 'mm'],
  ])('%s', (_name, stored, want) => {
    if (stored) localStorage.setItem(LABEL_SETTINGS_KEY, JSON.stringify(stored));
    expect(initialEditorUiState().rulerUnit).toBe(want);
  });
});

describe('actions', () => {
  it('starts with everything closed, grid and rulers shown, built-in fonts', () => {
    expect(ui()).toMatchObject({
      activePanel: 'properties', selectionSource: null, isGridVisible: true, isRulerVisible: true,
      isExportDialogOpen: false, isOpenDialogOpen: false, isPrintDialogOpen: false,
      isShortcutsHelpOpen: false, isAboutDialogOpen: false, isContextMenuVisible: false, isContextButtonVisible: false,
      fontFamilies: BUILTIN_FONT_FAMILIES,
    });
  });

  const dialogs = [
    ['openExportDialog', 'closeExportDialog', 'isExportDialogOpen'],
    ['openOpenDialog', 'closeOpenDialog', 'isOpenDialogOpen'],
    ['openPrintDialog', 'closePrintDialog', 'isPrintDialogOpen'],
    ['openShortcutsHelp', 'closeShortcutsHelp', 'isShortcutsHelpOpen'],
    ['openAboutDialog', 'closeAboutDialog', 'isAboutDialogOpen'],
    ['openShapeGallery', 'closeShapeGallery', 'isShapeGalleryOpen'],
    ['openLabelSetup', 'closeLabelSetup', 'isLabelSetupOpen'],
  ] as const;

  it.each(dialogs)('%s / %s drive %s alone', (_open, close, flag) => {
    for (const [open] of dialogs) ui()[open]();
    ui()[close]();
    for (const [, , other] of dialogs) expect(ui()[other]).toBe(other !== flag);
  });

  it('opens image processing with its file and keeps the file when it closes', () => {
    const file = new File(['x'], 'a.png', { type: 'image/png' });
    ui().openImageProcessing(file);
    expect([ui().isImageProcessingOpen, ui().imageProcessingFile]).toEqual([true, file]);
    ui().closeImageProcessing();
    expect([ui().isImageProcessingOpen, ui().imageProcessingFile]).toEqual([false, file]);
  });

  it('toggles grid and rulers independently', () => {
    ui().toggleGrid();
    expect([ui().isGridVisible, ui().isRulerVisible]).toEqual([false, true]);
    ui().toggleRuler();
    ui().toggleGrid();
    expect([ui().isGridVisible, ui().isRulerVisible]).toEqual([true, false]);
  });

  it('sets panel, selection source and unit', () => {
    ui().setActivePanel('layers');
    ui().setSelectionSource('canvas');
    ui().setRulerUnit('in');
    expect([ui().activePanel, ui().selectionSource, ui().rulerUnit]).toEqual(['layers', 'canvas', 'in']);
  });

  it.each([
    ['context menu', 'openContextMenu', 'closeContextMenu', 'isContextMenuVisible', 'contextMenuPosition'],
    ['context button', 'showContextButton', 'hideContextButton', 'isContextButtonVisible', 'contextButtonPosition'],
  ] as const)('%s keeps its position when hidden', (_name, show, hide, flag, position) => {
    ui()[show]({ x: 10, y: 20 });
    ui()[hide]();
    expect([ui()[flag], ui()[position]]).toEqual([false, { x: 10, y: 20 }]);
    ui()[show]({ x: 3, y: 4 });
    expect([ui()[flag], ui()[position]]).toEqual([true, { x: 3, y: 4 }]);
  });

  it('keeps font families without repeats, each at its first place', () => {
    ui().setFontFamilies(['Arial', 'Arial', 'Tahoma']);
    expect(ui().fontFamilies).toEqual(['Arial', 'Tahoma']);
    ui().appendFontFamilies(['Tahoma', 'Verdana']);
    expect(ui().fontFamilies).toEqual(['Arial', 'Tahoma', 'Verdana']);
  });
});

describe('getInterfaceFontFamilies', () => {
  it.each([
    ['quoted list with line breaks', ' "Manrope", "Oswald",\n  "Product Sans" ,', ['Manrope', 'Oswald', 'Product Sans']],
    ['blanks only', '   ', BUILTIN_FONT_FAMILIES],
    ['not set', undefined, BUILTIN_FONT_FAMILIES],
  ])('%s', (_name, value, want) => {
    if (value !== undefined) document.documentElement.style.setProperty('--font-interface', value);
    expect(getInterfaceFontFamilies()).toEqual(want);
  });

  it('falls back with a warning when the style cannot be read', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.spyOn(window, 'getComputedStyle').mockImplementation(() => {
      throw new Error('no style');
    });
    expect(getInterfaceFontFamilies()).toEqual(BUILTIN_FONT_FAMILIES);
    expect(warn).toHaveBeenCalledWith('Failed to load font interface:', expect.any(Error));
    vi.restoreAllMocks();
  });
});
