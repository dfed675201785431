import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getShapeDefaults, type Shape, type ShapeProps } from '../model/shapes';
import { createDesignStore, setEditRefusalListener, type ShapeChange } from './designStore';
import { pngDataUrl } from '../model/testPictures';
import { HistoryStack, type HistoryEntry } from './history';

let clock = 0;

function rect(id: string, fields: Partial<Shape> = {}): Shape {
  return { ...getShapeDefaults('rectangle'), id, name: id, x: 10, y: 20, ...fields } as Shape;
}

/** A store on a 60 x 30 mm canvas holding rectangles with the given ids, bottom to top. */
function setup(ids: string[] = ['A', 'B', 'C']) {
  const store = createDesignStore({ now: () => clock });
  store.getState().setCanvasSizePixels({ width: 226.77168, height: 113.38584 });
  store.getState().loadDesign(ids.map((id) => rect(id)));
  return store;
}

type Store = ReturnType<typeof setup>;
const order = (store: Store) => store.getState().shapes.map((shape) => shape.id);
const shape = (store: Store, id: string) => store.getState().shapes.find((s) => s.id === id)! as unknown as Record<string, unknown>;
const past = (store: Store) => store.getState().history.past.items;
/** A recorded update `ms` after the one before. */
const updateAfter = (store: Store, ms: number, changes: ShapeChange[]) => {
  clock += ms;
  store.getState().updateShapes(changes);
};

beforeEach(() => {
  clock = 1_000_000;
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('addShape', () => {
  it('centres a new shape on the label, on top, as the only selection', () => {
    const store = setup(['A']);
    store.getState().selectShape('A');
    store.getState().addShape('text');
    const added = store.getState().shapes[1];
    expect(added).toMatchObject({ type: 'text', x: 113.38584, y: 56.69292, name: 'Text 1' });
    expect(added.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(store.getState().selectedShapes).toEqual([added.id]);
    expect(Object.keys(added).slice(-2)).toEqual(['id', 'name']);
  });

  it('names a shape whose given name is blank, and keeps a given id', () => {
    const store = setup([]);
    store.getState().addShape('rectangle', { id: 'mine', name: '   ' });
    expect(store.getState().shapes[0]).toMatchObject({ id: 'mine', name: 'Rectangle 1' });
  });
});

describe('updateShapes', () => {
  it.each<[string, Shape['type'], ShapeProps, Record<string, unknown>]>([
    ['width that is no number', 'rectangle', { width: 'abc' }, { width: 50 }],
    ['width below the minimum', 'rectangle', { width: 1 }, { width: 2.01 }],
    ['width as text', 'rectangle', { width: ' 120 ' }, { width: 120 }],
    ["a line's height", 'line', { height: 40 }, { height: 1 }],
    ['font size as text', 'text', { fontSize: '14' }, { fontSize: 14 }],
    ['text as a number', 'text', { text: 14 as unknown as string }, { text: 14 }],
    ['infinite x', 'rectangle', { x: Infinity }, { x: 10 }],
    // Half of a pair, pasted: no save could store it.
    ['a text holding a lone surrogate', 'text', { text: 'a\ud83db' }, { text: 'a\ufffdb' }],
    ['a name holding one', 'barcode', { name: '\udc00' }, { name: '\ufffd' }],
  ])('%s', (_case, type, props, expected) => {
    const store = setup([]);
    store.getState().addShape(type, { id: 'S', x: 10, height: 1 } as never);
    store.getState().updateShapes([{ id: 'S', props }]);
    expect(shape(store, 'S')).toMatchObject(expected);
  });

  it('changes shapes in place but still publishes a new revision', () => {
    const store = setup(['A']);
    const before = store.getState();
    const listener = vi.fn();
    store.subscribe(listener);
    store.getState().updateShapes([{ id: 'A', props: { x: 99 } }]);
    expect(store.getState().shapes).toBe(before.shapes);
    expect(store.getState().revision).toBe(before.revision + 1);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it('records nothing for an unknown id but publishes', () => {
    const store = setup(['A']);
    const listener = vi.fn();
    store.subscribe(listener);
    store.getState().updateShapes([{ id: 'nope', props: { x: 1 } }]);
    expect(past(store)).toHaveLength(0);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it('undo removes a field the shape lacked', () => {
    const store = setup(['A']);
    store.getState().updateShapes([{ id: 'A', props: { text: 'x' } as ShapeProps }]);
    store.getState().history.undo();
    expect(shape(store, 'A')).not.toHaveProperty('text');
  });
});

describe('selection', () => {
  it('pressing a selected shape without Shift keeps the selection and publishes nothing', () => {
    const store = setup();
    store.getState().selectShape('A');
    store.getState().selectShape('B', true);
    const listener = vi.fn();
    store.subscribe(listener);
    store.getState().selectShape('A');
    expect(listener).not.toHaveBeenCalled();
    store.getState().selectShape('A', true);
    expect(store.getState().selectedShapes).toEqual(['B']);
  });
});

describe('clipboard', () => {
  it('pastes copies 5 px on, then copies of the copies 5 px further', () => {
    const store = setup(['A', 'B']);
    store.getState().selectAllShapes();
    store.getState().copyShapes();
    store.getState().pasteShapes();
    const first = store.getState().shapes.slice(2);
    expect(first.map((s) => [s.x, s.y, s.name])).toEqual([
      [15, 25, 'Rectangle 1'],
      [15, 25, 'Rectangle 1'],
    ]);
    expect(store.getState().selectedShapes).toEqual(first.map((s) => s.id));
    store.getState().pasteShapes();
    expect(store.getState().shapes.slice(4).map((s) => [s.x, s.y])).toEqual([
      [20, 30],
      [20, 30],
    ]);
    expect(new Set(order(store)).size).toBe(6);
  });

  it('cut then paste puts the shape back in place with a fresh id and name', () => {
    const store = setup([]);
    store.getState().addShape('text', { x: 40, y: 40 });
    const cut = store.getState().shapes[0];
    store.getState().copyShapes();
    store.getState().deleteShapes(store.getState().selectedShapes);
    store.getState().pasteShapes();
    expect(store.getState().shapes).toHaveLength(1);
    expect(store.getState().shapes[0]).toMatchObject({ x: 40, y: 40, name: 'Text 1' });
    expect(store.getState().shapes[0].id).not.toBe(cut.id);
  });

  it('duplicates a locked hidden shape as a locked visible copy 10 px on', () => {
    const store = createDesignStore({ now: () => clock });
    store.getState().loadDesign([rect('A', { locked: true, visible: false })]);
    store.getState().duplicateShapes(['A']);
    expect(store.getState().shapes[1]).toMatchObject({ locked: true, visible: true, x: 20, y: 30 });
    expect(store.getState().clipboard).toEqual([]);
  });
});

describe('layer moves', () => {
  type Case = [string, string[], (s: Store) => void, string[], unknown[] | null];
  it.each<Case>([
    ['up with the top one skipped', ['A', 'B', 'C'], (s) => s.getState().moveShapesUpLayer(['C', 'B']), ['A', 'C', 'B'], ['B']],
    ['up as an adjacent block', ['A', 'B', 'C', 'D'], (s) => s.getState().moveShapesUpLayer(['C', 'B']), ['A', 'D', 'B', 'C'], ['C', 'B']],
    ['down as an adjacent block', ['A', 'B', 'C', 'D'], (s) => s.getState().moveShapesDownLayer(['B', 'C']), ['B', 'C', 'A', 'D'], ['B', 'C']],
    ['to the front', ['A', 'B', 'C'], (s) => s.getState().moveShapesToLayer(['A', 'B'], 2), ['C', 'A', 'B'], [
      { id: 'A', from: 0, to: 2 },
      { id: 'B', from: 1, to: 2 },
    ]],
    ['to the back', ['A', 'B', 'C'], (s) => s.getState().moveShapesToLayer(['C', 'B'], 0), ['B', 'C', 'A'], [
      { id: 'C', from: 2, to: 0 },
      { id: 'B', from: 1, to: 0 },
    ]],
    ['to where it already is', ['A', 'B'], (s) => s.getState().moveShapesToLayer(['A'], 0), ['A', 'B'], [
      { id: 'A', from: 0, to: 0 },
    ]],
    ['to an index past the end', ['A', 'B', 'C'], (s) => s.getState().moveShapesToLayer(['A'], 3), ['A', 'B', 'C'], null],
    ['up the topmost alone', ['A', 'B'], (s) => s.getState().moveShapesUpLayer(['B']), ['A', 'B'], null],
  ])('%s; undo and redo', (_case, ids, move, expected, recorded) => {
    const store = setup(ids);
    const list = store.getState().shapes;
    move(store);
    expect(order(store)).toEqual(expected);
    expect(store.getState().shapes).toBe(list);
    expect(past(store).map((entry) => entry.data)).toEqual(recorded ? [recorded] : []);
    if (!recorded) return;
    store.getState().history.undo();
    expect(order(store)).toEqual(ids);
    store.getState().history.redo();
    expect(order(store)).toEqual(expected);
  });
});

describe('toggles', () => {
  it('flips each shape of a mixed selection and undoes by flipping back', () => {
    const store = createDesignStore({ now: () => clock });
    store.getState().loadDesign([rect('A', { locked: true }), rect('B')]);
    store.getState().toggleShapesLocked(['A', 'B', 'gone']);
    expect([shape(store, 'A').locked, shape(store, 'B').locked]).toEqual([false, true]);
    expect(past(store)[0].data).toEqual(['A', 'B', 'gone']);
    store.getState().history.undo();
    expect([shape(store, 'A').locked, shape(store, 'B').locked]).toEqual([true, false]);
  });
});

describe('loadDesign', () => {
  it('keeps the valid entries in order and warns about the others', () => {
    const store = createDesignStore({ now: () => clock });
    store.getState().addShape('text');
    store.getState().loadDesign([rect('A'), rect('B', { width: 0 }), rect('C'), { ...rect('D'), type: 'star' }, rect('E')]);
    expect(order(store)).toEqual(['A', 'C', 'E']);
    expect(store.getState().history.canUndo).toBe(false);
    expect(console.warn).toHaveBeenCalledWith('loadDesign: Shape has invalid width:', expect.objectContaining({ id: 'B' }));
    expect(console.warn).toHaveBeenCalledWith('loadDesign: Shape missing or invalid type:', expect.objectContaining({ id: 'D' }));
    expect(console.warn).toHaveBeenLastCalledWith('loadDesign: Filtered out 2 invalid shapes, keeping 3 valid ones');
  });

  it('takes something that is not a list as an empty design', () => {
    const store = setup();
    store.getState().loadDesign({ shapes: [] });
    expect(order(store)).toEqual([]);
    expect(console.error).toHaveBeenCalledWith(
      'loadDesign: Invalid shapes parameter, expected array but got:', 'object', { shapes: [] },
    );
  });
});

describe('undo and redo', () => {
  it('brings deleted shapes back on top, in their order', () => {
    const store = setup(['A', 'B', 'C']);
    store.getState().deleteShapes(['A', 'B']);
    store.getState().history.undo();
    expect(order(store)).toEqual(['C', 'A', 'B']);
    expect(store.getState().selectedShapes).toEqual(['B']);
  });

  it('takes a paste back at once and redoes it with the same ids', () => {
    const store = setup(['A', 'B']);
    store.getState().selectAllShapes();
    store.getState().copyShapes();
    store.getState().pasteShapes();
    const pasted = order(store).slice(2);
    store.getState().history.undo();
    expect(order(store)).toEqual(['A', 'B']);
    store.getState().history.redo();
    expect(order(store)).toEqual(['A', 'B', ...pasted]);
    expect(store.getState().selectedShapes).toEqual([pasted[1]]);
  });

  it('does nothing and publishes nothing with empty lists', () => {
    const store = setup();
    const listener = vi.fn();
    store.subscribe(listener);
    store.getState().history.undo();
    store.getState().history.redo();
    expect(listener).not.toHaveBeenCalled();
  });

  it('keeps the redo list across undo and redo, and empties it on a new command', () => {
    const store = setup(['A']);
    const move = (x: number) => {
      clock += 3000;
      store.getState().updateShapes([{ id: 'A', props: { x } }]);
    };
    move(1);
    move(2);
    store.getState().history.undo();
    store.getState().history.undo();
    store.getState().history.redo();
    expect(store.getState().history.future).toHaveLength(1);
    expect(store.getState().history.canRedo).toBe(true);
    store.getState().history.undo();
    expect(store.getState().history.future).toHaveLength(2);
    move(3);
    expect(store.getState().history.canRedo).toBe(false);
  });

  it('keeps two redone updates as two undo steps', () => {
    const store = setup(['A', 'B']);
    store.getState().toggleShapesVisibility(['B']);
    store.getState().updateShapes([{ id: 'A', props: { x: 1 } }]);
    clock += 2500;
    store.getState().updateShapes([{ id: 'A', props: { x: 2 } }]);
    store.getState().history.undo();
    store.getState().history.undo();
    store.getState().history.redo();
    store.getState().history.redo();
    expect(past(store)).toHaveLength(3);
    store.getState().history.undo();
    expect(shape(store, 'A').x).toBe(1);
  });
});

describe('history folding', () => {
  const x = (x: number, ...ids: string[]): ShapeChange[] => ids.map((id) => ({ id, props: { x } }));
  const xy = (v: number, id: string): ShapeChange[] => [{ id, props: { x: v, y: v } }];
  type Case = [string, [ms: number, changes: ShapeChange[]][], number];
  it.each<Case>([
    ['two steps 100 ms apart after a load stay two', [[0, xy(1, 'A')], [100, xy(2, 'A')]], 2],
    ['a third step 100 ms later folds', [[0, xy(1, 'A')], [100, xy(2, 'A')], [100, xy(3, 'A')]], 2],
    ['steps 2.5 s apart do not fold', [[0, x(1, 'A')], [100, x(2, 'A')], [2500, x(3, 'A')]], 3],
    ['the window runs from the last folded push', [[0, x(1, 'A')], [100, x(2, 'A')], [1900, x(3, 'A')], [1900, x(4, 'A')]], 2],
    ['other fields do not fold', [[0, x(1, 'A')], [100, x(2, 'A')], [100, xy(3, 'A')]], 3],
    ['another shape set does not fold', [[0, x(1, 'A')], [100, x(2, 'A')], [100, x(3, 'A', 'B')]], 3],
    ['the same set in another order folds', [[0, x(1, 'A', 'B')], [100, x(2, 'A', 'B')], [100, x(3, 'B', 'A')]], 2],
  ])('%s', (_case, steps, entries) => {
    const store = setup(['A', 'B']);
    for (const [ms, changes] of steps) {
      clock += ms;
      store.getState().updateShapes(changes);
    }
    expect(past(store)).toHaveLength(entries);
  });

  it('keeps the first original, so one undo takes back the drag', () => {
    const store = setup(['A']);
    for (const v of [11, 12, 13, 14]) {
      clock += 100;
      store.getState().updateShapes(xy(v, 'A'));
    }
    store.getState().history.undo();
    expect([shape(store, 'A').x, shape(store, 'A').y]).toEqual([11, 11]);
    store.getState().history.undo();
    expect([shape(store, 'A').x, shape(store, 'A').y]).toEqual([10, 20]);
  });

  it('keeps at most 100 entries', () => {
    const store = setup(['A']);
    for (let i = 0; i < 101; i++) store.getState().toggleShapesVisibility(['A']);
    expect(past(store)).toHaveLength(100);
    let undos = 0;
    while (store.getState().history.canUndo) {
      store.getState().history.undo();
      undos++;
    }
    expect(undos).toBe(100);
    expect(shape(store, 'A').visible).toBe(false);
  });
});

describe('gestures', () => {
  const step = updateAfter;
  const geometry = (store: Store, id: string) => {
    const { x, y, rotation } = shape(store, id);
    return { x, y, rotation };
  };

  it('records a gesture as one undo step, right after a load and however slow, from where it began to where it ended', () => {
    const store = setup(['A', 'B']);
    const loaded = { A: geometry(store, 'A'), B: geometry(store, 'B') };
    const { editCount } = store.getState();
    store.getState().beginGesture();
    for (const v of [1, 2, 3]) step(store, 2500, [{ id: 'A', props: { x: v, y: v } }, { id: 'B', props: { x: -v } }]);
    step(store, 2500, [{ id: 'A', props: { rotation: 90 } }, { id: 'B', props: { y: 7, rotation: 45 } }]);
    expect([past(store).length, store.getState().history.canUndo, store.getState().editCount]).toEqual([0, false, editCount]);
    store.getState().endGesture();
    expect(past(store)).toEqual([
      {
        command: 'update',
        data: [
          { id: 'A', original: { x: 10, y: 20, rotation: 0 }, update: { x: 3, y: 3, rotation: 90 } },
          { id: 'B', original: { x: 10, y: 20, rotation: 0 }, update: { x: -3, y: 7, rotation: 45 } },
        ],
      },
    ]);
    expect([store.getState().history.canUndo, store.getState().editCount]).toEqual([true, editCount + 1]);
    const ended = { A: geometry(store, 'A'), B: geometry(store, 'B') };
    store.getState().history.undo();
    expect({ A: geometry(store, 'A'), B: geometry(store, 'B') }).toEqual(loaded);
    store.getState().history.redo();
    expect({ A: geometry(store, 'A'), B: geometry(store, 'B') }).toEqual(ended);
  });

  type Case = [string, (store: Store) => void, entries: number, x: number];
  it.each<Case>([
    ['a gesture that changes nothing records nothing', (s) => (s.getState().beginGesture(), s.getState().endGesture()), 0, 10],
    ['an end without a gesture records nothing', (s) => s.getState().endGesture(), 0, 10],
    [
      'an undo during a gesture ends it and takes it back',
      (s) => (s.getState().beginGesture(), step(s, 0, [{ id: 'A', props: { x: 5 } }]), s.getState().history.undo(), s.getState().endGesture()),
      0,
      10,
    ],
    [
      'a load drops the gesture under way',
      (s) => (s.getState().beginGesture(), step(s, 0, [{ id: 'A', props: { x: 5 } }]), s.getState().loadDesign([rect('A')]), s.getState().endGesture()),
      0,
      10,
    ],
    [
      'a second gesture begun ends the first',
      (s) => (s.getState().beginGesture(), step(s, 0, [{ id: 'A', props: { x: 5 } }]), s.getState().beginGesture(), step(s, 0, [{ id: 'A', props: { y: 5 } }]), s.getState().endGesture()),
      2,
      5,
    ],
  ])('%s', (_case, run, entries, x) => {
    const store = setup(['A']);
    run(store);
    expect([past(store).length, shape(store, 'A').x]).toEqual([entries, x]);
  });

  // A shape deleted while a gesture moves it (Delete during a drag) leaves no undo step that changes
  // nothing: the gesture's entry holds the shapes still there, and the first undo changes the design.
  it.each<[string, moved: string[], deleted: string[], steps: string[]]>([
    ['its one shape', ['A'], ['A'], ['delete']],
    ['one of its shapes', ['A', 'B'], ['A'], ['delete', 'update B']],
    ['all of its shapes', ['A', 'B'], ['A', 'B'], ['delete']],
  ])('a gesture whose shapes were deleted meanwhile records only those still there: %s', (_case, moved, deleted, steps) => {
    const store = setup(['A', 'B']);
    store.getState().beginGesture();
    step(store, 0, moved.map((id) => ({ id, props: { x: 5 } })));
    store.getState().deleteShapes(deleted);
    store.getState().endGesture();
    const named = (entry: HistoryEntry) =>
      [entry.command, ...(entry.command === 'update' ? entry.data.map((record) => record.id) : [])].join(' ');
    expect(past(store).map(named)).toEqual(steps);
    const design = () => JSON.stringify(store.getState().shapes);
    const before = design();
    store.getState().history.undo();
    expect(design()).not.toEqual(before);
  });
});

describe('wide selections', () => {
  const COUNT = 2000;
  /**
   * Records whose fields count how often they are read: looking each change's shape up in the list
   * reads the ids COUNT² / 2 times, naming each copy over the whole design reads the names COUNT² times.
   */
  function counted(records: Shape[], fields: (keyof Shape)[] = ['id']) {
    let reads = 0;
    for (const record of records) {
      for (const field of fields) {
        const value = record[field];
        Object.defineProperty(record, field, { enumerable: true, get: () => (reads++, value) });
      }
    }
    return { reset: () => (reads = 0), reads: () => reads };
  }
  const ids = Array.from({ length: COUNT }, (_, i) => `s${i}`);
  const moved = (by: number): ShapeChange[] => ids.map((id) => ({ id, props: { x: by, y: by } }));

  it('updates every shape and folds its steps in work linear in the selection', () => {
    const store = setup([]);
    store.getState().loadDesign(ids.map((id) => rect(id)));
    const ids_ = counted(store.getState().shapes);
    // Two entries first: only then does a step fold into the one before.
    for (const by of [1, 2, 3]) {
      ids_.reset();
      updateAfter(store, 100, moved(by));
      expect(ids_.reads()).toBeLessThan(5 * COUNT);
    }
    expect(past(store)).toHaveLength(2);
    ids_.reset();
    store.getState().history.undo();
    expect(ids_.reads()).toBeLessThan(5 * COUNT);
    expect(shape(store, 's1999').x).toBe(1);
  });

  it('folds an update of many records into the one before in work linear in them', () => {
    const stack = new HistoryStack(100, () => {}, () => clock);
    const entry = (by: number) => {
      const data = ids.map((id) => ({ id, original: { x: 0 }, update: { x: by } }));
      return { entry: { command: 'update' as const, data }, ids: counted(data as unknown as Shape[]) };
    };
    stack.push(entry(1).entry);
    stack.push(entry(2).entry);
    const last = entry(3);
    last.ids.reset();
    stack.push(last.entry);
    expect(stack.length).toBe(2);
    expect(last.ids.reads()).toBeLessThan(10 * COUNT);
  });

  it('copies and duplicates a selection of every shape, naming each kind once', () => {
    const half = ids.slice(0, COUNT / 2);
    const store = setup([]);
    store.getState().loadDesign(half.map((id) => rect(id, { name: `Rectangle ${id}` })));
    const ids_ = counted(store.getState().shapes, ['id', 'name']);
    store.getState().selectAllShapes();
    ids_.reset();
    store.getState().copyShapes();
    store.getState().duplicateShapes(half);
    expect(ids_.reads()).toBeLessThan(10 * COUNT);
    expect(store.getState().clipboard).toHaveLength(COUNT / 2);
    expect(store.getState().shapes).toHaveLength(COUNT);
    expect(new Set(store.getState().shapes.slice(COUNT / 2).map((s) => s.name))).toEqual(new Set(['Rectangle 1']));
  });
});

describe('edit and load counts', () => {
  type Step = (store: Store) => void;
  const edited = (store: Store, step: Step) => {
    const before = store.getState().editCount;
    step(store);
    return store.getState().editCount - before;
  };

  it.each<[string, Step, number]>([
    ['an add', (s) => s.getState().addShape('text'), 1],
    ['a recorded update', (s) => s.getState().updateShapes([{ id: 'A', props: { x: 1 } }]), 1],
    ['an update without recording', (s) => s.getState().updateShapes([{ id: 'A', props: { x: 1 } }], false), 0],
    ['an update of no shape', (s) => s.getState().updateShapes([{ id: 'nope', props: { x: 1 } }]), 0],
    ['a delete', (s) => s.getState().deleteShapes(['B']), 1],
    ['a layer move', (s) => s.getState().moveShapesUpLayer(['A']), 1],
    ['a layer move that moves nothing', (s) => s.getState().moveShapesUpLayer(['C']), 0],
    ['a recorded toggle', (s) => s.getState().toggleShapesLocked(['A']), 1],
    ['a toggle without recording', (s) => s.getState().toggleShapesVisibility(['A'], false), 0],
    ['a paste', (s) => (s.getState().selectShape('A'), s.getState().copyShapes(), s.getState().pasteShapes()), 1],
    ['selecting and copying', (s) => (s.getState().selectAllShapes(), s.getState().copyShapes()), 0],
    ['zoom and canvas size', (s) => (s.getState().setCanvasScale(2), s.getState().setCanvasSizePixels({ width: 1, height: 1 })), 0],
    ['an undo and a redo', (s) => (s.getState().deleteShapes(['A']), s.getState().history.undo(), s.getState().history.redo()), 3],
    ['an undo with nothing to undo', (s) => s.getState().history.undo(), 0],
  ])('%s counts %i', (_case, step, count) => {
    expect(edited(setup(), step)).toBe(count);
  });

  it('counts a load apart from the edits', () => {
    const store = setup();
    const { editCount, loadCount } = store.getState();
    store.getState().loadDesign([]);
    expect(store.getState()).toMatchObject({ editCount, loadCount: loadCount + 1 });
  });
});

describe('record revisions', () => {
  type Step = (store: Store) => void;
  /** How far each of A, B and C moved on. */
  const revisionSteps = (store: Store, step: Step) => {
    const records = store.getState().shapes.slice();
    const before = records.map((record) => store.getState().revisionOf(record));
    step(store);
    return records.map((record, i) => store.getState().revisionOf(record) - before[i]);
  };

  it.each<[string, Step, number[]]>([
    ['an update of A', (s) => s.getState().updateShapes([{ id: 'A', props: { x: 1 } }]), [1, 0, 0]],
    ['an update of A and C', (s) => s.getState().updateShapes([{ id: 'A', props: { x: 1 } }, { id: 'C', props: { y: 2 } }]), [1, 0, 1]],
    ['an update of no shape', (s) => s.getState().updateShapes([{ id: 'nope', props: { x: 1 } }]), [0, 0, 0]],
    ['hiding B', (s) => s.getState().toggleShapesVisibility(['B']), [0, 1, 0]],
    ['locking B twice in one call', (s) => s.getState().toggleShapesLocked(['B', 'B']), [0, 2, 0]],
    ['the undo of an update', (s) => (s.getState().updateShapes([{ id: 'C', props: { x: 5 } }]), s.getState().history.undo()), [0, 0, 2]],
    ['layer moves', (s) => (s.getState().moveShapesUpLayer(['A']), s.getState().moveShapesToLayer(['C'], 0)), [0, 0, 0]],
    ['selecting, copying and pasting', (s) => (s.getState().selectAllShapes(), s.getState().copyShapes(), s.getState().pasteShapes()), [0, 0, 0]],
  ])('%s', (_case, step, expected) => {
    expect(revisionSteps(setup(), step)).toEqual(expected);
  });

  it('starts new records at 0, whatever their source went through', () => {
    const store = setup(['A']);
    store.getState().updateShapes([{ id: 'A', props: { x: 3 } }]);
    store.getState().duplicateShapes(['A']);
    const copy = store.getState().shapes[1];
    expect(store.getState().revisionOf(copy)).toBe(0);
  });
});

describe('views that wait', () => {
  /** The store with a listener that notes, at each telling, how many publishes it covers and A's x. */
  function watched() {
    const store = setup(['A', 'B']);
    const told: [number, number][] = [];
    store.subscribe((state, previous) => told.push([state.revision - previous.revision, state.shapes[0].x]));
    return { store, told };
  }
  const move = (store: Store, x: number) => store.getState().updateShapes([{ id: 'A', props: { x } }]);

  it('hear of the writes made while they waited once, when they follow, and the state is current at once', () => {
    const { store, told } = watched();
    store.getState().whileViewsWait(() => move(store, 11));
    store.getState().whileViewsWait(() => {
      move(store, 12);
      move(store, 13);
    });
    expect(told).toEqual([]);
    expect([shape(store, 'A').x, store.getState().history.canUndo, store.getState().viewsWait()]).toEqual([13, true, true]);
    expect(store.getState().letViewsFollow()).toBe(true);
    // Three publishes told at once; the previous state the listener gets is the one before the first.
    expect(told).toEqual([[3, 13]]);
    expect([store.getState().letViewsFollow(), store.getState().viewsWait()]).toEqual([false, false]);
    expect(told).toHaveLength(1);
  });

  it('hear of them with the next publish made outside, and of what is refused nothing', () => {
    const { store, told } = watched();
    store.getState().whileViewsWait(() => move(store, 11));
    store.getState().whileViewsWait(() => store.getState().updateShapes([{ id: 'A', props: { strokeWidth: -1 } }]));
    store.getState().selectShape('B');
    expect(told).toEqual([[2, 11]]);
    expect(store.getState().letViewsFollow()).toBe(false);
  });

  it('leave the history as writes told at once do', () => {
    const steps = (hold: boolean) => {
      const store = setup(['A', 'B']);
      const run = (write: () => void) => (hold ? store.getState().whileViewsWait(write) : write());
      for (const [ms, props] of [[0, { x: 1 }], [100, { x: 2 }], [100, { x: 3 }], [100, { y: 1 }], [2500, { y: 2 }]] as const) {
        clock += ms;
        run(() => store.getState().updateShapes([{ id: 'A', props }, { id: 'B', props }]));
      }
      run(() => store.getState().history.undo());
      return JSON.stringify([past(store), store.getState().history.future, store.getState().shapes]);
    };
    expect(steps(true)).toBe(steps(false));
  });
});

describe('edits past the bounds of a design file', () => {
  const refusals: string[] = [];
  beforeEach(() => {
    refusals.length = 0;
    setEditRefusalListener((message) => refusals.push(message));
  });
  const ids = (n: number) => Array.from({ length: n }, (_, i) => `s${i}`);
  const TOO_MANY = 'The design has too many shapes: 2001. A design can hold at most 2000 shapes.';
  const TOO_LONG = 'The design holds a text of 10001 characters. A text can have at most 10000 characters.';

  // Each edit is refused whole, as it is made: nothing changes, nothing is recorded, the listener hears why.
  it.each<[string, (store: Store) => void, string]>([
    ['adding shape 2,001', (store) => store.getState().addShape('rectangle'), TOO_MANY],
    ['pasting past 2,000', (store) => {
      store.getState().selectShape('s0');
      store.getState().selectShape('s1', true);
      store.getState().copyShapes();
      store.getState().pasteShapes();
    }, 'The design has too many shapes: 2002. A design can hold at most 2000 shapes.'],
    ['duplicating past 2,000', (store) => store.getState().duplicateShapes(['s0']), TOO_MANY],
  ])('%s', (_name, edit, message) => {
    const store = setup(ids(2000));
    edit(store);
    expect([refusals, store.getState().shapes.length, past(store)]).toEqual([[message], 2000, []]);
  });

  it('types a text up to its length, and refuses the character past it', () => {
    const store = setup([]);
    store.getState().addShape('text', { id: 't' });
    store.getState().updateShapes([{ id: 't', props: { text: 'x'.repeat(10_000) } }]);
    store.getState().updateShapes([{ id: 't', props: { text: 'x'.repeat(10_001) } }]);
    expect([refusals, (shape(store, 't').text as string).length, past(store).length]).toEqual([[TOO_LONG], 10_000, 2]);
  });

  it('adds gallery outlines until their corners would pass the bound', () => {
    const store = setup([]);
    const wavy = new Array(720).fill(1);
    store.getState().loadDesign(ids(693).map((id) => rect(id, { type: 'geometry', points: wavy } as Partial<Shape>)));
    store.getState().addShape('geometry', { points: wavy });
    store.getState().addShape('geometry', { points: wavy });
    expect(store.getState().shapes.length).toBe(694);
    expect(refusals).toEqual(['The outlines of the design have 250200 corners in all. A design can hold at most 250000.']);
  });

  it('refuses widening a wave path text past the corners in all, and takes any other resize', () => {
    const store = setup([]);
    store.getState().loadDesign([
      ...ids(249).map((id) => rect(id, { type: 'geometry', points: new Array(2000).fill(1) } as Partial<Shape>)),
      rect('w', { type: 'path-text', pathStyle: 'wave', width: 100 } as Partial<Shape>),
      rect('r'),
    ]);
    store.getState().updateShapes([{ id: 'w', props: { width: 300 } }, { id: 'r', props: { width: 300 } }]);
    store.getState().updateShapes([{ id: 'r', props: { width: 400 } }]);
    expect([shape(store, 'w').width, shape(store, 'r').width]).toEqual([100, 400]);
    expect(refusals).toEqual(['The outlines of the design have 250200 corners in all. A design can hold at most 250000.']);
  });

  it('adds, duplicates and changes pictures within their bounds, one by one and in all', () => {
    const TOO_LARGE = 'The design holds a picture of 10000 × 10000 pixels. A picture can have at most 36000000 pixels, and 10000 a side.';
    const TOO_MANY = 'The pictures of the design have more than 72000000 pixels in all. A design can hold at most 72000000.';
    const store = setup([]);
    store.getState().addShape('image', { id: 'huge', src: pngDataUrl(10_000, 10_000) });
    store.getState().addShape('image', { id: 'p', src: pngDataUrl(6000, 6000) });
    store.getState().duplicateShapes(['p']);
    store.getState().duplicateShapes(['p']);
    store.getState().updateShapes([{ id: 'p', props: { src: pngDataUrl(10_000, 10_000) } }]);
    expect(store.getState().shapes.map((s) => (s as { src?: string }).src)).toEqual([pngDataUrl(6000, 6000), pngDataUrl(6000, 6000)]);
    expect(refusals).toEqual([TOO_LARGE, TOO_MANY, TOO_LARGE]);
  });

  it('weighs dashed outlines: refuses dashing or growing one past the bound, takes what stays within it', () => {
    const store = setup([]);
    const square = (id: string, fields: Partial<Shape> = {}) =>
      rect(id, { width: 4000, height: 4000, strokeWidth: 1, hasStrokeDash: true, strokeDash: [1, 1], ...fields });
    // 125 squares of 7,998 dashes each, a quarter corner a dash, and a small dashed one: 249,987 of 250,000.
    store.getState().loadDesign([...ids(125).map((id) => square(id)), square('a', { hasStrokeDash: false }), square('b', { width: 100, height: 100 })]);
    store.getState().updateShapes([{ id: 'a', props: { hasStrokeDash: true } }]);
    store.getState().updateShapes([{ id: 'b', props: { width: 300, height: 300 } }]);
    store.getState().updateShapes([{ id: 'b', props: { width: 120, height: 120 } }]);
    store.getState().updateShapes([{ id: 'a', props: { width: 100 } }]);
    expect([shape(store, 'a'), shape(store, 'b')]).toMatchObject([
      { hasStrokeDash: false, width: 100 },
      { width: 120, height: 120 },
    ]);
    const past = (total: number) => `The outlines of the design have ${total} corners in all, each dash counted as a part of one. A design can hold at most 250000.`;
    expect(refusals).toEqual([past(251987), past(250087)]);
  });

  // What the editor's fields write as typed, past their sliders and step buttons: the design holds it.
  it.each<[string, Shape['type'], ShapeProps, Record<string, unknown>]>([
    ['a stroke width of 25', 'rectangle', { strokeWidth: '25' }, { strokeWidth: 25 }],
    ['a font size of 600', 'text', { fontSize: '600' }, { fontSize: 600 }],
    ['a font size of 1200', 'text', { fontSize: 1200 }, { fontSize: 1200 }],
    ['a font size of 40,000', 'text', { fontSize: '40000' }, { fontSize: 40_000 }],
    ['a width of 1,100 mm', 'rectangle', { width: 1100 * 3.779528 }, { width: 1100 * 3.779528 }],
    ['a line height of 10', 'text', { lineHeight: 10 }, { lineHeight: 10 }],
    ['a dash of 40 px', 'rectangle', { strokeDash: [40, 40] }, { strokeDash: [40, 40] }],
  ])('stores %s as typed', (_name, type, props, expected) => {
    const store = setup([]);
    store.getState().loadDesign([rect('s', { type } as Partial<Shape>)]);
    store.getState().updateShapes([{ id: 's', props }]);
    expect([shape(store, 's'), refusals, past(store).length]).toEqual([expect.objectContaining(expected), [], 1]);
  });

  // A number the design cannot hold is refused whole, with a word: the field goes back to what the
  // design holds, and nothing is recorded.
  it.each<[string, Shape['type'], ShapeProps, string]>([
    ['a stroke width below 0', 'rectangle', { strokeWidth: '-3' }, 'Stroke Width: -3 px is below the smallest a design can hold, 0 px.'],
    ['a polygon of a billion sides', 'polygon', { sides: 1e9 }, 'Sides: 1000000000 is past the largest a design can hold, 1000.'],
    ['a dash finer than the slider', 'rectangle', { strokeDash: [5, 0.5] }, 'Dash Size: 0.5 px is below the smallest a design can hold, 1 px.'],
    ['a font size below 1 px', 'text', { fontSize: 0.5 }, 'Font Size: 0.5 px is below the smallest a design can hold, 1 px.'],
  ])('refuses %s', (_name, type, props, message) => {
    const store = setup([]);
    const before = rect('s', { type } as Partial<Shape>);
    store.getState().loadDesign([before, rect('t')]);
    const held = { ...shape(store, 's') };
    store.getState().updateShapes([{ id: 't', props: { x: 99 } }, { id: 's', props }]);
    expect([shape(store, 's'), shape(store, 't').x, refusals, past(store)]).toEqual([held, 10, [message], []]);
  });

  it('refuses adding a shape with a number the design cannot hold', () => {
    const store = setup([]);
    store.getState().addShape('image', { originalWidth: 200, originalHeight: 20_000 });
    expect([store.getState().shapes, refusals]).toEqual([
      [],
      ['Picture Height: 20000 px is past the largest a design can hold, 10000 px.'],
    ]);
  });
});
