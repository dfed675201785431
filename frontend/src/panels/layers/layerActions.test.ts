import { beforeEach, describe, expect, it, vi } from 'vitest';
import { getShapeDefaults, type Shape } from '../../model/shapes';
import { useDesignStore } from '../../store/designStore';
import { useEditorUiStore } from '../../store/editorUiStore';
import {
  deleteLayer,
  dragOverLayer,
  endLayerDrag,
  layerRows,
  noLayerDrag,
  renameLayer,
  selectLayer,
  startLayerDrag,
  toggleLayerLocked,
  toggleLayerVisible,
} from './layerActions';

const design = () => useDesignStore.getState();
const rows = () => layerRows(design().shapes).map((s) => s.name);
const shape = (id: string) => design().shapes.find((s) => s.id === id) as Shape;
const commands = () => design().history.past.items.map((e) => e.command);
const rect = (id: string): Shape => ({ ...getShapeDefaults('rectangle'), id, name: id, x: 10, y: 10 }) as Shape;

beforeEach(() => {
  // A at the bottom, C on top.
  design().loadDesign([rect('A'), rect('B'), rect('C')]);
  useEditorUiStore.setState({ selectionSource: null });
});

/** Drags the row at `from` over each row of `overs` in turn and ends the drag. */
function dragRow(from: number, ...overs: number[]) {
  const drag = noLayerDrag();
  const id = layerRows(design().shapes)[from].id;
  startLayerDrag(drag, id, from);
  for (const over of overs) dragOverLayer(drag, over);
  endLayerDrag(drag, id);
  return drag;
}

describe('rows and reordering by drag', () => {
  it('lists the top-most shape first', () => {
    expect(rows()).toEqual(['C', 'B', 'A']);
  });

  it.each<[string, number, number[], string[]]>([
    ["A's row over C's makes A the top shape", 2, [1, 0], ['A', 'C', 'B']],
    ["C's row over B's, released anywhere, puts C below B", 0, [0, 1], ['B', 'C', 'A']],
    ['the last row passed over counts, not the farthest', 0, [1, 2, 1], ['B', 'C', 'A']],
  ])('%s, as one undoable step', (_case, from, overs, after) => {
    const drag = dragRow(from, ...overs);
    expect(rows()).toEqual(after);
    expect(drag).toEqual({ from: null, over: null });
    expect(commands()).toEqual(['layerTo']);
    design().history.undo();
    expect(rows()).toEqual(['C', 'B', 'A']);
  });

  it.each<[string, number, number[]]>([
    ['a drag that ends over its own row', 1, [0, 1]],
    ['a drag that passed over no row', 1, []],
  ])('%s moves nothing and records nothing', (_case, from, overs) => {
    const drag = dragRow(from, ...overs);
    expect(rows()).toEqual(['C', 'B', 'A']);
    expect(commands()).toEqual([]);
    expect(drag).toEqual({ from: null, over: null });
  });

  it('a shape that went during the drag is not moved', () => {
    const drag = noLayerDrag();
    startLayerDrag(drag, 'C', 0);
    dragOverLayer(drag, 2);
    design().deleteShapes(['C']);
    endLayerDrag(drag, 'C');
    expect(rows()).toEqual(['B', 'A']);
    expect(commands()).toEqual(['delete']);
  });
});

describe('selecting from the list', () => {
  it('a click keeps a selection of several that holds the shape; starting a drag leaves it alone selected', () => {
    for (const id of ['A', 'B', 'C']) design().selectShape(id, true);
    selectLayer('B');
    expect(design().selectedShapes).toEqual(['A', 'B', 'C']);
    expect(useEditorUiStore.getState().selectionSource).toBe('layers');
    startLayerDrag(noLayerDrag(), 'B', 1);
    expect(design().selectedShapes).toEqual(['B']);
  });

  it('a click on an unselected shape makes it the only one, without history', () => {
    design().selectShape('A');
    selectLayer('C');
    expect(design().selectedShapes).toEqual(['C']);
    expect(commands()).toEqual([]);
  });
});

describe('eye and lock', () => {
  it('hiding records a visibility toggle that undo reverses; the row stays', () => {
    toggleLayerVisible('B');
    expect([shape('B').visible, rows()]).toEqual([false, ['C', 'B', 'A']]);
    expect(commands()).toEqual(['toggleVisible']);
    design().history.undo();
    expect(shape('B').visible).toBe(true);
  });

  it('locking is an update of `locked` that undo reverses, both ways', () => {
    toggleLayerLocked(shape('B'));
    expect(shape('B').locked).toBe(true);
    expect(commands()).toEqual(['update']);
    toggleLayerLocked(shape('B'));
    expect(shape('B').locked).toBe(false);
    design().history.undo();
    expect(shape('B').locked).toBe(true);
    design().history.undo();
    expect(shape('B').locked).toBe(false);
  });
});

describe('renaming', () => {
  beforeEach(() => design().loadDesign([{ ...rect('r'), name: 'Rectangle 1' }]));

  it.each<[string, string, string, number]>([
    ['a blank typed at the end vanishes', 'Rectangle 1 ', 'Rectangle 1', 0],
    ['a blank typed at the start vanishes', ' Rectangle 1', 'Rectangle 1', 0],
    ['an x right after the word is kept', 'Rectanglex 1', 'Rectanglex 1', 1],
    ['blanks around a new name are trimmed', '  Logo ', 'Logo', 1],
    ['an empty text keeps the stored name', '', 'Rectangle 1', 0],
    ['blanks only keep the stored name', '   ', 'Rectangle 1', 0],
  ])('%s', (_case, typed, stored, entries) => {
    renameLayer(shape('r'), typed);
    expect(shape('r').name).toBe(stored);
    expect(commands()).toHaveLength(entries);
  });

  it('a burst of keystrokes is one undo step', () => {
    // Folding needs an entry before the one it folds into.
    toggleLayerVisible('r');
    for (const text of ['Rectangle 1a', 'Rectangle 1ab', 'Rectangle 1abc']) renameLayer(shape('r'), text);
    expect(commands()).toEqual(['toggleVisible', 'update']);
    design().history.undo();
    expect(shape('r').name).toBe('Rectangle 1');
  });
});

describe('deleting', () => {
  it('asks with the shape named, deletes on Confirm and leaves the selection; undo brings it back on top', async () => {
    design().selectShape('B');
    const confirm = vi.fn(async () => true);
    await deleteLayer(shape('B'), confirm);
    expect(confirm).toHaveBeenCalledWith(
      'Delete Layer',
      'Are you sure you want to delete "B"? This action cannot be undone.',
    );
    expect([rows(), design().selectedShapes, commands()]).toEqual([['C', 'A'], [], ['delete']]);
    design().history.undo();
    expect(rows()).toEqual(['B', 'C', 'A']);
  });

  it('any other answer leaves the design unchanged', async () => {
    await deleteLayer(shape('B'), async () => false);
    expect([rows(), commands()]).toEqual([['C', 'B', 'A'], []]);
  });
});
