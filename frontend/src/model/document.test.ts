import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createDesignStore } from '../store/designStore';
import { buildDesignDocument, loadContent, writeDesignDocument } from './document';
import { SHAPE_TYPES, type Shape } from './shapes';

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

const node = (attrs: Record<string, unknown>, className = 'Rect') => ({ className, attrs });
const layer = (...children: unknown[]) => ({ className: 'Layer', attrs: {}, children });
const stage = (...layers: unknown[]) => ({ className: 'Stage', attrs: { width: 100, height: 50 }, children: layers });

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('design document', () => {
  function designOfEveryKind() {
    const store = createDesignStore();
    store.getState().setCanvasSizePixels({ width: 226.77168, height: 113.38584 });
    for (const type of SHAPE_TYPES) store.getState().addShape(type, { width: 1.5 });
    store.getState().toggleShapesVisibility([store.getState().shapes[0].id]);
    return store.getState();
  }

  it('writes one stage, one layer and one node per shape, hidden ones included', () => {
    const state = designOfEveryKind();
    const document = JSON.parse(writeDesignDocument(state));
    expect(Object.keys(document)).toEqual(['className', 'attrs', 'children']);
    expect(document.attrs).toEqual({ width: 226.77168, height: 113.38584 });
    expect(document.children).toHaveLength(1);
    const nodes = document.children[0].children;
    expect(nodes.map((n: { className: string }) => n.className)).toEqual([
      'Rect', 'Rect', 'Rect', 'Rect', 'Rect', 'Rect', 'Rect', 'Image', 'Image', 'Image',
    ]);
    expect(nodes[0].attrs).toEqual(state.shapes[0]);
    expect(Object.keys(nodes[0].attrs)).toEqual(Object.keys(state.shapes[0]));
  });

  it('leaves out canvas furniture', () => {
    const shape = (id: string) => ({ id, type: 'rectangle' }) as Shape;
    const document = buildDesignDocument({
      shapes: [shape('canvas-background'), shape('a'), shape('grid-layer')],
      canvasSizePixels: { width: 1, height: 1 },
    });
    expect(document.children[0].children.map((n) => n.attrs.id)).toEqual(['a']);
  });

  it('loads back field for field, in order, with the line height nominal and sizes raised', () => {
    const state = designOfEveryKind();
    const loaded = loadContent(JSON.parse(writeDesignDocument(state)));
    const expected = state.shapes.map((shape) => ({ ...shape, width: 2.01, ...(shape.type === 'line' && { height: 50 }) }));
    expect(loaded).toEqual(expected);
    expect(loaded.map((shape) => Object.keys(shape))).toEqual(state.shapes.map((shape) => Object.keys(shape)));
  });
});

describe('loadContent', () => {
  type Case = [string, unknown, (shapes: Shape[]) => void];
  it.each<Case>([
    ['a list of records', [{ type: 'text', id: 'a', x: 5 }, { type: 'circle', id: 'b' }], (s) => {
      expect(s.map((r) => [r.id, r.type, r.x])).toEqual([['a', 'text', 5], ['b', 'circle', 0]]);
      expect(s[0]).toMatchObject({ fontSize: 12, text: 'Please enter text here' });
    }],
    ['a list of nodes', [node({ type: 'qrcode', id: 'q' }, 'Image')], (s) => expect(s[0]).toMatchObject({ id: 'q', level: 'M' })],
    ['a wrapper', { designContent: [{ id: 'a', type: 'line', height: 7 }] }, (s) => expect(s[0]).toMatchObject({ id: 'a', height: 50 })],
    ['a two-layer stage tree', stage(
      layer(node({ id: 'canvas-background' }), node({ id: 'a' }), node({ name: 'no id' }), { className: 'Rect' }),
      { className: 'Group', children: [node({ id: 'g' })] },
      layer(node({ id: 'canvas-border' }), node({ id: 'b' }), node({ id: 'c' })),
    ), (s) => expect(s.map((r) => r.id)).toEqual(['a', 'b', 'c'])],
    ['a stage tree beside an empty wrapper', { designContent: [], ...stage(layer(node({ id: 'a' }))) }, (s) =>
      expect(s.map((r) => r.id)).toEqual(['a'])],
    ['bare children', { children: [node({ id: 'a' }), { id: 'b', type: 'polygon' }] }, (s) =>
      expect(s.map((r) => [r.id, r.type])).toEqual([['a', 'rectangle'], ['b', 'polygon']])],
    ['version 1: entries as given', { version: 1, ...stage(layer(node({ id: 'a', width: '7' }))) }, (s) =>
      expect(s).toEqual([node({ id: 'a', width: '7' })])],
    ['version 0.5: normalised', { version: 0.5, designContent: [{ id: 'a', width: '7' }] }, (s) =>
      expect(s[0]).toMatchObject({ id: 'a', width: 7 })],
    ['unknown and miscapitalised types', [{ id: 'a', type: 'star' }, { id: 'b', type: 'Text' }, { id: 'c' }, 7], (s) => {
      expect(s.map((r) => [r.id, r.type])).toEqual([['c', 'rectangle']]);
      expect(console.warn).toHaveBeenCalledWith('loadContent: Unknown shape type at index 1:', 'Text');
      expect(console.warn).toHaveBeenCalledWith('loadContent: Skipping invalid shape at index 3:', 7);
    }],
    ['numbers from text, defaults for the rest', [{ id: 'a', width: '120', height: 'wide', x: 'Infinity' }], (s) =>
      expect(s[0]).toMatchObject({ width: 120, height: 50, x: 0 })],
    ['sizes raised to the minimum', [{ id: 'a', width: 0, height: -3 }], (s) => expect(s[0]).toMatchObject({ width: 2.01, height: 2.01 })],
    ['fields the kind does not know are kept', [{ id: 'a', type: 'text', value: 'v', strokeDash: [1, 2] }], (s) =>
      expect(s[0]).toMatchObject({ value: 'v', strokeDash: [1, 2] })],
    ['no id and no name', [{ type: 'text' }], (s) => {
      expect(s[0].id).toMatch(UUID);
      expect(s[0].name).toBe(s[0].id);
    }],
    ['repeated ids', [{ id: 'a', name: 'one' }, { id: 'a', name: 'two' }, { id: 'b' }, { id: 'a' }], (s) => {
      expect(s[0].id).toBe('a');
      expect(s[1]).toMatchObject({ name: 'two' });
      expect(s[1].id).toMatch(UUID);
      expect(s[3].id).toMatch(UUID);
      expect(s[3].name).toBe(s[3].id);
      expect(new Set(s.map((r) => r.id)).size).toBe(4);
    }],
    ['repeated ids with version 1', { version: 1, designContent: [{ id: 'a', x: 1 }, { id: 'a', x: 2 }] }, (s) => {
      expect(s[1]).toMatchObject({ x: 2 });
      expect(s[1].id).not.toBe('a');
    }],
  ])('%s', (_case, content, check) => {
    check(loadContent(content));
  });

  // A shape of an id that the save leaves out ("canvas-background", "grid-layer"), or that a stage
  // tree's reader leaves out ("canvas-background", "canvas-border"), in each form a design may have.
  const reserved = (id: string) => ({ id, type: 'rectangle', name: 'Kept', x: 20, y: 20, width: 80, height: 40, fill: '#ff0000' });
  it.each<[string, string, (record: Record<string, unknown>) => unknown]>([
    ['a stage tree', 'grid-layer', (r) => stage(layer(node(r), node({ ...r, id: 'other' })))],
    ['a version-1 file', 'canvas-background', (r) => ({ version: 1, designContent: [r, { ...r, id: 'other' }] })],
    ['a version-1 file', 'grid-layer', (r) => ({ version: 1, designContent: [r, { ...r, id: 'other' }] })],
    ['a shape list', 'canvas-background', (r) => [r, { ...r, id: 'other' }]],
    ['a shape list', 'canvas-border', (r) => [r, { ...r, id: 'other' }]],
    ['bare children', 'grid-layer', (r) => ({ children: [r, { ...r, id: 'other' }] })],
  ])('%s: a shape of id %s is taken under a fresh id, kept by the save, and others keep theirs', (_form, id, contentOf) => {
    const shapes = loadContent(contentOf(reserved(id)));
    expect(shapes.map((s) => s.name)).toEqual(['Kept', 'Kept']);
    expect(shapes[0].id).toMatch(UUID);
    expect(shapes[1].id).toBe('other');
    const reopened = loadContent(JSON.parse(writeDesignDocument({ shapes, canvasSizePixels: { width: 100, height: 50 } })));
    expect(reopened.map((s) => s.id)).toEqual(shapes.map((s) => s.id));
  });

  it.each(['', null, 0, undefined, false])('gives nothing for %j, with a warning', (content) => {
    expect(loadContent(content)).toEqual([]);
    expect(console.warn).toHaveBeenCalledWith('loadContent: No content data provided');
  });

  it('reports a wrapper that holds no list', () => {
    const content = { designContent: {} };
    expect(loadContent(content)).toEqual([]);
    expect(console.error).toHaveBeenCalledWith(
      'loadContent: Invalid content format, expected array or object with designContent/children:', content,
    );
  });

  it('gives nothing for a non-empty text, silently', () => {
    expect(loadContent('{"designContent": []}')).toEqual([]);
    expect(console.warn).not.toHaveBeenCalled();
    expect(console.error).not.toHaveBeenCalled();
  });
});

describe('fields of the wrong type', () => {
  // A list nested deeper than String() can walk: turning it into text overflows the stack.
  const deepList = Array.from({ length: 29_000 }).reduce<unknown[]>((inner) => [inner], []);
  const noText = { toString: 1 };

  // kind, field, value read, what the field then holds.
  type Case = [kind: string, field: string, value: unknown, expected: unknown];
  const cases: Case[] = [
    ['rectangle', 'fill', true, 'transparent'],
    ['rectangle', 'stroke', 12345, '#000000'],
    ['rectangle', 'rotation', 'tilted', 0],
    ['rectangle', 'strokeWidth', {}, 1],
    ['line', 'hasArrow', 'yes', false],
    ['line', 'lineCap', 5, 'square'],
    ['geometry', 'points', [0, 0, 'x', 1], []],
    ['geometry', 'points', { length: 2 }, []],
    ['circle', 'visible', 0, true],
    ['polygon', 'strokeDash', '5,5', [5, 5]],
    ['polygon', 'strokeDash', [[5], 5], [5, 5]],
    ['text', 'fontSize', [12], 12],
    ['text', 'fontFamily', noText, 'Arial'],
    ['text', 'bold', 'true', false],
    ['text', 'text', noText, 'Please enter text here'],
    ['text', 'text', 14, '14'],
    ['path-text', 'pathStyle', true, 'circle'],
    ['path-text', 'letterSpacing', null, 0],
    ['image', 'src', 5, ''],
    ['image', 'hasCrop', 1, false],
    ['barcode', 'text', deepList, '123456789'],
    ['barcode', 'fontFamily', deepList, 'Arial'],
    ['barcode', 'displayValue', 'false', true],
    ['qrcode', 'text', noText, 'https://tiklon.app'],
    ['qrcode', 'level', null, 'M'],
  ];
  const record = (kind: string, field: string, value: unknown) =>
    ({ id: 'a', name: 'A', type: kind, x: 1, y: 2, width: 30, height: 20, [field]: value });
  const read = (version: number, entry: Record<string, unknown>) =>
    loadContent({ version, ...stage(layer(node(entry))) }) as unknown as Record<string, unknown>[];

  const shown = (value: unknown) => (value === deepList ? 'a 29,000-deep list' : JSON.stringify(value));
  it.each(cases.map(([kind, field, value, expected]) => [kind, field, shown(value), value, expected] as const))(
    '%s %s %s is read as a value of its default type, in a file of any version',
    (kind, field, _shown, value, expected) => {
      expect(read(0, record(kind, field, value))[0][field]).toEqual(expected);
      expect(loadContent({ version: 1, designContent: [record(kind, field, value)] })[0]).toHaveProperty(field, expected);
    },
  );

  it.each([
    ['a name that cannot be text', noText],
    ['a deeply nested name', deepList],
    ['a number for a name', 7],
  ])('%s: the shape is named by its id, in a file of any version', (_case, name) => {
    expect(read(0, record('text', 'name', name))[0].name).toBe('a');
    expect(loadContent({ version: 1, designContent: [record('text', 'name', name)] })[0].name).toBe('a');
  });

  it('keeps what is of the right type, and fields without a default as they are', () => {
    const entry = record('rectangle', 'strokeDash', [2, 3]);
    Object.assign(entry, { fill: '#ff0000', locked: true, rotation: '45', fontFamily: 7, custom: { toString: 1 } });
    for (const version of [0, 1]) {
      expect(loadContent({ version, designContent: [entry] })[0]).toMatchObject({
        fill: '#ff0000', locked: true, rotation: 45, strokeDash: [2, 3], fontFamily: 7, custom: { toString: 1 },
      });
    }
  });

  it('in a file that is normalised, leaves missing fields to the views and entries that are no shape to the caller', () => {
    const shapes = loadContent({ version: 2, designContent: [{ id: 'a', type: 'circle', fill: false }, { id: 'b', fill: false }] });
    expect(shapes).toEqual([{ id: 'a', type: 'circle', fill: 'transparent' }, { id: 'b', fill: false }]);
  });
});

describe('loadContent bounds the numbers that set drawing work', () => {
  const outsized = { id: 'p', type: 'polygon', x: 1, y: 1, width: 1e6, height: 40, sides: 1e9, strokeWidth: 1e6, strokeDash: [0.001, 0.001] };
  it.each<[string, unknown]>([
    ['a stage tree', stage(layer(node(outsized)))],
    // A versioned file skips normalising: its records are bounded all the same.
    ['a versioned file', { version: 1, designContent: [outsized] }],
  ])('in %s', (_name, content) => {
    const [record] = loadContent(content) as unknown as Record<string, unknown>[];
    expect(record).toMatchObject({ width: 1e6, height: 40, sides: 1000, strokeWidth: 1e6, strokeDash: [1, 1] });
  });
});
