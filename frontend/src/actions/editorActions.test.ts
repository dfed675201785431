import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getShapeDefaults, type Shape, type ShapeType } from '../model/shapes';
import { useDesignStore } from '../store/designStore';
import { useEditorUiStore } from '../store/editorUiStore';
import { KEY_BINDINGS } from './keyTable';
import { actionLabel, editorActions, isActionAvailable, runAction, type ActionId } from './editorActions';

const design = () => useDesignStore.getState();
const order = () => design().shapes.map((s) => s.id);
const rect = (id: string, fields: Partial<Shape> = {}): Shape =>
  ({ ...getShapeDefaults('rectangle'), id, name: id, x: 10, y: 10, ...fields }) as Shape;

function start(shapes: Shape[], selected: string[] = []) {
  design().loadDesign(shapes);
  useDesignStore.setState({ clipboard: [] });
  for (const id of selected) design().selectShape(id, true);
}

afterEach(() => {
  delete window.labelWidth;
  delete window.labelHeight;
  delete window.saveDialogRef;
});

describe('new shapes from the sidebar', () => {
  // Sizes follow the label's shorter side; on a small label the minimums rule.
  it.each<[string, number, number, ActionId, ShapeType, [number, number, number | undefined]]>([
    ['60 × 30', 60, 30, 'addText', 'text', [125, 18, 12]],
    ['60 × 30', 60, 30, 'addPathText', 'path-text', [80, 80, 12]],
    ['60 × 30', 60, 30, 'addBarcode', 'barcode', [80, 40, 9]],
    ['60 × 30', 60, 30, 'addQrCode', 'qrcode', [55, 55, undefined]],
    ['20 × 20', 20, 20, 'addText', 'text', [85, 12, 10]],
    ['20 × 20', 20, 20, 'addPathText', 'path-text', [55, 55, 10]],
    ['20 × 20', 20, 20, 'addBarcode', 'barcode', [55, 25, 8]],
    ['20 × 20', 20, 20, 'addQrCode', 'qrcode', [40, 40, undefined]],
  ])('on %s mm, %s makes a %s of %j (width, height, font size)', (_label, w, h, action, type, [width, height, fontSize]) => {
    window.labelWidth = w;
    window.labelHeight = h;
    start([]);
    design().setCanvasSizePixels({ width: 200, height: 100 });
    expect(runAction(action, 'sidebar')).toBe(true);
    const [added] = design().shapes;
    expect(added).toMatchObject({ type, width, height, x: 100, y: 50 });
    expect((added as { fontSize?: number }).fontSize).toBe(fontSize);
    expect(design().selectedShapes).toEqual([added.id]);
  });

  it('names two texts one after the other, the second on top and selected', () => {
    start([]);
    runAction('addText', 'sidebar');
    runAction('addText', 'sidebar');
    expect(design().shapes.map((s) => s.name)).toEqual(['Text 1', 'Text 2']);
    expect(design().selectedShapes).toEqual([design().shapes[1].id]);
  });
});

describe('lock', () => {
  const locks = () => design().shapes.map((s) => s.locked);

  it.each<[string, boolean[], string, boolean[]]>([
    ['none locked', [false, false], 'Lock', [true, true]],
    // "Lock" on a mixed selection locks them all rather than flipping each one.
    ['one locked, one not', [true, false], 'Lock', [true, true]],
    ['all locked', [true, true], 'Unlock', [false, false]],
  ])('with %s it reads %s and leaves %j', (_case, before, label, after) => {
    start([rect('a', { locked: before[0] }), rect('b', { locked: before[1] }), rect('c')], ['b', 'a']);
    expect(actionLabel('lock')).toBe(label);
    runAction('lock', 'contextMenu');
    expect(locks()).toEqual([...after, false]);
    design().history.undo();
    expect(locks()).toEqual([...before, false]);
  });
});

describe('one-step layer moves', () => {
  const five = () => ['A', 'B', 'C', 'D', 'E'].map((id) => rect(id));

  it.each<[ActionId, string[], string[]]>([
    ['bringForward', ['E'], ['A', 'B', 'C', 'D', 'E']],
    // A block at the top stays as it is, in its own order.
    ['bringForward', ['D', 'E'], ['A', 'B', 'C', 'D', 'E']],
    ['bringForward', ['B', 'C'], ['A', 'D', 'B', 'C', 'E']],
    ['bringForward', ['E', 'D', 'B'], ['A', 'C', 'B', 'D', 'E']],
    ['sendBackward', ['A'], ['A', 'B', 'C', 'D', 'E']],
    ['sendBackward', ['B', 'A'], ['A', 'B', 'C', 'D', 'E']],
    ['sendBackward', ['C', 'D'], ['A', 'C', 'D', 'B', 'E']],
    ['sendBackward', ['A', 'B', 'D'], ['A', 'B', 'D', 'C', 'E']],
  ])('%s with %j gives %j', (action, selected, expected) => {
    start(five(), selected);
    runAction(action, 'contextMenu');
    expect(order()).toEqual(expected);
  });

  it('records nothing when nothing can move, so undo takes back the step before', () => {
    start(five(), ['E']);
    design().updateShapes([{ id: 'A', props: { x: 99 } }]);
    runAction('bringForward', 'contextMenu');
    design().history.undo();
    expect(design().shapes[0].x).toBe(10);
  });

  it.each<[ActionId, string[]]>([
    ['bringToFront', ['A', 'C', 'E', 'B', 'D']],
    ['sendToBack', ['B', 'D', 'A', 'C', 'E']],
  ])('%s keeps the moved shapes in their order', (action, expected) => {
    start(five(), ['D', 'B']);
    runAction(action, 'contextMenu');
    expect(order()).toEqual(expected);
  });
});

describe('availability', () => {
  it.each<[ActionId, boolean, boolean]>([
    // action, available with nothing selected, available with a selection
    ['duplicate', false, true],
    ['delete', false, true],
    ['lock', false, true],
    ['bringForward', false, true],
    ['sendToBack', false, true],
    ['selectAll', true, true],
    ['copy', true, true],
    ['cut', true, true],
    ['paste', false, false],
    ['openPrint', true, true],
  ])('%s: %s without a selection, %s with one', (action, without, withSelection) => {
    start([rect('a')]);
    expect(isActionAvailable(action)).toBe(without);
    design().selectShape('a');
    expect(isActionAvailable(action)).toBe(withSelection);
  });

  it('follows the history for undo and redo, and refuses to run when it cannot', () => {
    start([rect('a')]);
    expect([isActionAvailable('undo'), isActionAvailable('redo')]).toEqual([false, false]);
    expect(runAction('undo', 'header')).toBe(false);
    design().deleteShapes(['a']);
    expect([isActionAvailable('undo'), isActionAvailable('redo')]).toEqual([true, false]);
    expect(runAction('undo', 'header')).toBe(true);
    expect(order()).toEqual(['a']);
    expect([isActionAvailable('undo'), isActionAvailable('redo')]).toEqual([false, true]);
  });

  it('pastes once something was copied, even after the source was cut', () => {
    start([rect('a')], ['a']);
    runAction('cut', 'shortcut');
    expect(isActionAvailable('paste')).toBe(true);
    runAction('paste', 'contextMenu');
    expect(design().shapes).toHaveLength(1);
  });
});

describe('dialogs and saving', () => {
  beforeEach(() => useEditorUiStore.setState({ isPrintDialogOpen: false, isExportDialogOpen: false, activePanel: 'properties' }));

  it.each<[ActionId, string]>([
    ['openPrint', 'isPrintDialogOpen'],
    ['openExport', 'isExportDialogOpen'],
    ['openLibrary', 'isOpenDialogOpen'],
    ['openAbout', 'isAboutDialogOpen'],
    ['openShortcutsHelp', 'isShortcutsHelpOpen'],
    ['openShapeGallery', 'isShapeGalleryOpen'],
    ['openLabelSetup', 'isLabelSetupOpen'],
  ])('%s sets %s', (action, flag) => {
    runAction(action, 'header');
    expect(useEditorUiStore.getState()[flag as 'isPrintDialogOpen']).toBe(true);
  });

  it('shows the layer list even with a selection', () => {
    start([rect('a')], ['a']);
    runAction('showLayers', 'sidebar');
    expect(useEditorUiStore.getState().activePanel).toBe('layers');
  });

  it('saves through the save handle when there is one, and logs its failure', async () => {
    expect(runAction('save', 'header')).toBe(true);
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const handleSave = vi.fn().mockRejectedValue('DB open error: x');
    window.saveDialogRef = { handleSave, showSavePrompt: vi.fn() };
    runAction('save', 'header');
    await Promise.resolve();
    await Promise.resolve();
    expect(handleSave).toHaveBeenCalledOnce();
    expect(error).toHaveBeenCalledWith('Save failed:', 'DB open error: x');
    error.mockRestore();
  });

  it('is not available while a save waits for the label store', () => {
    const handleSave = vi.fn();
    window.saveDialogRef = { handleSave, showSavePrompt: vi.fn() };
    useEditorUiStore.getState().setSaving(true);
    expect(isActionAvailable('save', { design: design(), ui: useEditorUiStore.getState() })).toBe(false);
    expect(runAction('save', 'shortcut')).toBe(false);
    expect(handleSave).not.toHaveBeenCalled();
    useEditorUiStore.getState().setSaving(false);
    expect(runAction('save', 'header')).toBe(true);
    expect(handleSave).toHaveBeenCalledOnce();
  });
});

it('gives every bound key a shortcut text on its action', () => {
  for (const { action } of KEY_BINDINGS) expect(editorActions[action]).toHaveProperty('shortcut');
});
