import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { renameDesign } from '../chrome/renameDesign';
import { dispatchLabelSizeChanged, dispatchResetUnsavedChanges } from '../model/labelSettings';
import { getShapeDefaults, type Shape } from '../model/shapes';
import { useDesignStore } from './designStore';
import { useEditorUiStore } from './editorUiStore';
import { followDocument, formatTitleNumber, headerTitle, useDocumentState } from './documentState';

const design = () => useDesignStore.getState();
const unsaved = () => useDocumentState.getState().hasUnsavedChanges;
const rect = (id: string): Shape => ({ ...getShapeDefaults('rectangle'), id, name: id }) as Shape;

let stop: () => void;
beforeAll(() => {
  stop = followDocument();
});
afterAll(() => stop());
beforeEach(() => {
  design().loadDesign([rect('a'), rect('b')]);
  useDocumentState.setState({ hasUnsavedChanges: false });
});

describe('the unsaved-changes mark', () => {
  it.each<[string, () => void]>([
    ['an add', () => design().addShape('text')],
    ['an edit', () => design().updateShapes([{ id: 'a', props: { x: 5 } }])],
    ['a delete', () => design().deleteShapes(['a'])],
    ['a layer move', () => design().moveShapesUpLayer(['a'])],
    ['a recorded toggle', () => design().toggleShapesVisibility(['a'])],
    ['a rename', () => renameDesign('Shelf label')],
    ['an applied label size', () => dispatchLabelSizeChanged({ width: 80, height: 40 })],
  ])('is set by %s', (_case, change) => {
    change();
    expect(unsaved()).toBe(true);
  });

  it('is set by an undo and a redo, after a save cleared it', () => {
    design().deleteShapes(['a']);
    dispatchResetUnsavedChanges();
    expect(unsaved()).toBe(false);
    design().history.undo();
    expect(unsaved()).toBe(true);
    dispatchResetUnsavedChanges();
    design().history.redo();
    expect(unsaved()).toBe(true);
  });

  it.each<[string, () => void]>([
    ['the grid and the rulers', () => (useEditorUiStore.getState().toggleGrid(), useEditorUiStore.getState().toggleRuler())],
    ['selecting, copying and zooming', () => (design().selectAllShapes(), design().copyShapes(), design().setCanvasScale(3))],
    ['an edit not recorded', () => design().updateShapes([{ id: 'a', props: { width: 80 } }], false)],
    ['an undo with nothing to undo', () => design().history.undo()],
  ])('is left alone by %s', (_case, change) => {
    change();
    expect(unsaved()).toBe(false);
  });

  it('is cleared when a document is installed, also after its size was applied', () => {
    design().addShape('text');
    // The library sets the size first, then installs the shapes.
    dispatchLabelSizeChanged({ width: 50, height: 30 });
    design().loadDesign([rect('c')]);
    expect(unsaved()).toBe(false);
  });

  it('asks before the page is left only while set', () => {
    const leave = () => {
      const event = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(leave()).toBe(false);
    renameDesign('x');
    expect(leave()).toBe(true);
  });

  it('sends back navigation through the save prompt while set', () => {
    const showSavePrompt = vi.fn();
    window.saveDialogRef = { handleSave: vi.fn(), showSavePrompt };
    renameDesign('x');
    window.dispatchEvent(new PopStateEvent('popstate'));
    expect(showSavePrompt).toHaveBeenCalledWith('/');
    delete window.saveDialogRef;
  });
});

describe('the title', () => {
  beforeEach(() => {
    window.labelName = 'rectangle_60x30';
    window.labelWidth = 60;
    window.labelHeight = 30;
  });

  it.each<[number, string]>([
    [60, '60'],
    [62.5, '62.5'],
    [2.3622, '2.36'],
    [1.1811, '1.18'],
    [62.499, '62.5'],
  ])('writes %s as %s', (n, text) => {
    expect(formatTitleNumber(n)).toBe(text);
  });

  it('shows the name and the size in the unit, and an empty name as New Design', () => {
    expect(headerTitle('mm')).toBe('rectangle_60x30 (60 × 30mm)');
    expect(headerTitle('in')).toBe('rectangle_60x30 (2.36 × 1.18in)');
    window.labelName = '';
    expect(headerTitle('mm')).toBe('New Design (60 × 30mm)');
  });

  it('changes on a rename', () => {
    const before = useDocumentState.getState().titleRevision;
    renameDesign('Shelf label');
    expect(useDocumentState.getState().titleRevision).toBe(before + 1);
    expect(headerTitle('mm')).toBe('Shelf label (60 × 30mm)');
  });

  it('takes a lone surrogate in a new name as U+FFFD, which a save can store', () => {
    renameDesign('Shelf \ud800');
    expect(window.labelName).toBe('Shelf \ufffd');
  });
});
