import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { StoredLabel } from '../../bridge/commands';
import { writeDesignFile } from '../../model/designFile';
import { MAX_NESTING_DEPTH } from '../../model/designFileBounds';
import { withShapeDefaults } from '../../model/shapes';
import { pngDataUrl } from '../../model/testPictures';
import { useDesignStore } from '../../store/designStore';
import { useEditorUiStore } from '../../store/editorUiStore';

const mocks = vi.hoisted(() => ({ getLabelByKey: vi.fn(), showErrorAlert: vi.fn(), showSuccessToast: vi.fn() }));
vi.mock('../../bridge/commands', () => ({ LABEL_NOT_FOUND: 'Label not found', getLabelByKey: mocks.getLabelByKey }));
vi.mock('../frame/alerts', () => ({ showErrorAlert: mocks.showErrorAlert, showSuccessToast: mocks.showSuccessToast }));

import { importDesignFile, loadStoredDesign, startNewDesign } from './documents';

const rect = (id: string, fields: Record<string, unknown> = {}) => ({ type: 'rectangle', id, name: id, x: 10, y: 10, width: 20, height: 20, ...fields });
const picture = (id: string, side: number) => rect(id, { type: 'image', width: 40, height: 40, stroke: '#ff0000', src: pngDataUrl(side, side), originalWidth: side, originalHeight: side });
const PICTURE_TOO_LARGE = 'The design holds a picture of 10000 × 10000 pixels. A picture can have at most 36000000 pixels, and 10000 a side.';
const PICTURES_TOO_LARGE = 'The pictures of the design have more than 72000000 pixels in all. A design can hold at most 72000000.';
const documentOf = (...attrs: Record<string, unknown>[]) =>
  JSON.stringify({ className: 'Stage', attrs: { width: 226.77, height: 113.39 }, children: [{ className: 'Layer', attrs: {}, children: attrs.map((a) => ({ className: 'Rect', attrs: a })) }] });

const NESTING_REFUSAL = 'The design holds a value nested more than 16 levels deep. A value can be nested at most 16 levels deep.';
// A list `levels` deep: [[...[]...]].
const nested = (levels: number): unknown => (levels === 0 ? 0 : [nested(levels - 1)]);

const ROW: StoredLabel = {
  id: 7, name: 'Box <b>', description: '', key: 'StoredKey1', width: 80, height: 40, shape_type: 'circle', margin: 2,
  json: documentOf(rect('a'), rect('b')), thumbnail_base64: '', created_at: '', updated_at: '',
};

const GLOBALS = ['designId', 'designKey', 'labelName', 'labelWidth', 'labelHeight', 'labelType', 'labelMargin', 'isNewDesign'] as const;
const globalsNow = () => Object.fromEntries(GLOBALS.map((name) => [name, window[name]]));
const shapeIds = () => useDesignStore.getState().shapes.map((shape) => shape.id);

// What the size listeners saw: the globals must be set before the event.
let sizeEvents: { detail: unknown; labelWidth: unknown }[] = [];
const onSize = (event: CustomEvent) => sizeEvents.push({ detail: event.detail, labelWidth: window.labelWidth });

beforeEach(() => {
  for (const mock of Object.values(mocks)) mock.mockReset();
  useEditorUiStore.getState().setRulerUnit('mm');
  Object.assign(window, { designId: 3, designKey: 'OpenKey001', labelName: 'Open one', labelWidth: 60, labelHeight: 30, labelType: 'rectangle', labelMargin: 0, isNewDesign: false, pixelsPerMm: 3.779528 });
  useDesignStore.getState().loadDesign([rect('old')]);
  sizeEvents = [];
  window.addEventListener('labelSizeChanged', onSize);
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  window.removeEventListener('labelSizeChanged', onSize);
  vi.restoreAllMocks();
});

describe('opening and duplicating a stored design', () => {
  it.each([
    ['open', { designId: 7, designKey: 'StoredKey1', labelName: 'Box <b>', isNewDesign: false }, 'Successfully loaded "Box <b>"'],
    ['duplicate', { designId: undefined, designKey: '', labelName: 'Box <b> (Copy)', isNewDesign: true }, 'Duplicated "Box <b>" as new label'],
  ] as const)('%s: sets the globals, announces the size, installs the shapes', async (kind, identity, toast) => {
    mocks.getLabelByKey.mockResolvedValue(ROW);
    await expect(loadStoredDesign(kind, 'StoredKey1')).resolves.toBe(true);
    expect(mocks.getLabelByKey).toHaveBeenCalledWith('StoredKey1');
    expect(globalsNow()).toEqual({ ...identity, labelWidth: 80, labelHeight: 40, labelType: 'circle', labelMargin: 2 });
    expect(sizeEvents).toEqual([{ detail: { width: 80, height: 40 }, labelWidth: 80 }]);
    expect(shapeIds()).toEqual(['a', 'b']);
    expect(mocks.showSuccessToast).toHaveBeenCalledWith(toast);
  });

  it('takes an empty outline as a rectangle and a missing margin as 0', async () => {
    mocks.getLabelByKey.mockResolvedValue({ ...ROW, shape_type: '', margin: undefined });
    await loadStoredDesign('open', 'StoredKey1');
    expect([window.labelType, window.labelMargin]).toEqual(['rectangle', 0]);
  });

  it.each([
    ['open', 'Label not found', 'Open Failed', 'Failed to open design', 'Open error:'],
    ['duplicate', 'DB open error: x', 'Duplicate Failed', 'Failed to duplicate design', 'Duplicate error:'],
    ['open', new Error('channel closed'), 'Open Failed', 'channel closed', 'Open error:'],
  ] as const)('%s refused with %j: "%s", and the editor stays as it was', async (kind, failure, title, message, line) => {
    mocks.getLabelByKey.mockRejectedValue(failure);
    const before = globalsNow();
    await expect(loadStoredDesign(kind, 'StoredKey1')).resolves.toBe(false);
    expect(mocks.showErrorAlert).toHaveBeenCalledWith(title, message);
    expect(console.error).toHaveBeenCalledWith(line, failure);
    expect(globalsNow()).toEqual(before);
    expect(shapeIds()).toEqual(['old']);
  });

  it.each(['open', 'duplicate'] as const)('%s of a design whose text is not JSON fails before anything changes', async (kind) => {
    mocks.getLabelByKey.mockResolvedValue({ ...ROW, json: '{broken' });
    const before = globalsNow();
    await loadStoredDesign(kind, 'StoredKey1');
    expect(mocks.showErrorAlert).toHaveBeenCalledWith(kind === 'open' ? 'Open Failed' : 'Duplicate Failed', 'Invalid design data format.');
    expect(globalsNow()).toEqual(before);
    expect([sizeEvents, shapeIds()]).toEqual([[], ['old']]);
  });
});

describe('a design whose fields are of the wrong type', () => {
  const wrong = [rect('a', { fill: true, stroke: 12345 }), { ...rect('t', { type: 'text', fontFamily: { toString: 1 } }), name: { toString: 1 } }];
  // As the views see them: a file that says it is normalised may leave fields out.
  const installed = () => useDesignStore.getState().shapes.map(withShapeDefaults).map(({ id, name, fill, stroke }) => ({ id, name, fill, stroke }));
  const expected = [
    { id: 'a', name: 'a', fill: 'transparent', stroke: '#000000' },
    { id: 't', name: 't', fill: '#000000', stroke: '#ffffff' },
  ];

  it.each(['open', 'duplicate'] as const)('%s of a stored row installs it with the defaults in their place', async (kind) => {
    mocks.getLabelByKey.mockResolvedValue({ ...ROW, json: documentOf(...wrong) });
    await expect(loadStoredDesign(kind, 'StoredKey1')).resolves.toBe(true);
    expect(installed()).toEqual(expected);
    expect(useDesignStore.getState().shapes[1]).toMatchObject({ fontFamily: 'Arial' });
  });

  it('an imported file too, whatever version it says it has', async () => {
    mocks.getLabelByKey.mockRejectedValue('Label not found');
    const stageTree = JSON.parse(documentOf(...wrong));
    for (const content of [stageTree, { className: 'Stage', version: 1, children: wrong }]) {
      const text = JSON.stringify(content);
      const file = Object.assign(new File([text], 'wrong.json'), { text: async () => text });
      await expect(importDesignFile(file)).resolves.toBe(true);
      expect(mocks.showSuccessToast).toHaveBeenLastCalledWith('Successfully loaded design from wrong.json');
      expect(installed()).toEqual(expected);
    }
  });
});

describe('a stored design whose label the label setup would refuse', () => {
  // The store keeps what was written; a row from elsewhere may hold any size, or none.
  it.each([
    ['open', { width: 1_000_000, height: 1_000_000 }, 'Open Failed', 'Label width cannot be greater than 200mm (200mm)'],
    ['duplicate', { width: 80, height: -40 }, 'Duplicate Failed', 'Label height cannot be less than 10mm (10mm)'],
    ['open', { width: null, height: 40 }, 'Open Failed', 'Label width cannot be less than 10mm (10mm)'],
    ['open', { width: 80, height: 40, margin: 30 }, 'Open Failed', 'Margin cannot exceed half of the label size'],
  ] as const)('%s of %j is refused: "%s", and the editor stays as it was', async (kind, size, title, message) => {
    mocks.getLabelByKey.mockResolvedValue({ ...ROW, ...size });
    const before = globalsNow();
    await expect(loadStoredDesign(kind, 'StoredKey1')).resolves.toBe(false);
    expect(mocks.showErrorAlert).toHaveBeenCalledWith(title, message);
    expect(globalsNow()).toEqual(before);
    expect([sizeEvents, shapeIds()]).toEqual([[], ['old']]);
  });
});

describe('a stored design past the bounds of drawing work', () => {
  const polygon = (id: string, sides: number) => rect(id, { type: 'polygon', sides });
  const outline = (id: string, corners: number) => rect(id, { type: 'geometry', points: new Array(corners * 2).fill(1) });

  it('opens a row with outsized numbers within their ranges', async () => {
    mocks.getLabelByKey.mockResolvedValue({ ...ROW, json: documentOf(polygon('p', 1e9), rect('t', { type: 'text', lineHeight: 1e9, fontSize: 1e9 })) });
    await expect(loadStoredDesign('open', 'StoredKey1')).resolves.toBe(true);
    const [p, t] = useDesignStore.getState().shapes as unknown as Record<string, unknown>[];
    expect([p.sides, t.lineHeight, t.fontSize]).toEqual([1000, 1e9, 1e9]);
  });

  it.each([
    ['more shapes than a design holds', () => documentOf(...Array.from({ length: 2001 }, (_, i) => rect(`s${i}`))), 'The design has too many shapes: 2001. A design can hold at most 2000 shapes.'],
    ['outlines of too many corners in all', () => documentOf(...Array.from({ length: 126 }, (_, i) => outline(`g${i}`, 2000))), 'The outlines of the design have 252000 corners in all. A design can hold at most 250000.'],
    ['a picture past its bound', () => documentOf(rect('a'), picture('p', 10_000)), PICTURE_TOO_LARGE],
    ['pictures past their bound in all', () => documentOf(...Array.from({ length: 20 }, (_, i) => picture(`p${i}`, 4724))), PICTURES_TOO_LARGE],
  ])('refuses a row with %s, and the editor stays as it was', async (_, json, message) => {
    mocks.getLabelByKey.mockResolvedValue({ ...ROW, json: json() });
    const before = globalsNow();
    await expect(loadStoredDesign('open', 'StoredKey1')).resolves.toBe(false);
    expect(mocks.showErrorAlert).toHaveBeenCalledWith('Open Failed', message);
    expect([globalsNow(), shapeIds()]).toEqual([before, ['old']]);
  });
});

describe('lone surrogates, which no save could store', () => {
  // "a\ud800b" as a file has it: a valid JSON escape.
  const lone = (text: string) => text.replace(/~/g, '\\ud800');
  const json = lone(documentOf(rect('t', { type: 'text', text: 'a~b', name: 'n~' }), rect('c', { type: 'barcode', text: '12~', '~key': 'k~' })));

  it.each(['open', 'duplicate'] as const)('%s of a stored row takes each as U+FFFD, keys included', async (kind) => {
    mocks.getLabelByKey.mockResolvedValue({ ...ROW, json });
    await expect(loadStoredDesign(kind, 'StoredKey1')).resolves.toBe(true);
    const [t, c] = useDesignStore.getState().shapes as unknown as Record<string, unknown>[];
    expect([t.text, t.name, c.text, c['\ufffdkey']]).toEqual(['a\ufffdb', 'n\ufffd', '12\ufffd', 'k\ufffd']);
    expect(JSON.stringify(useDesignStore.getState().shapes).isWellFormed()).toBe(true);
  });

  it("an imported file too, and the label's name and type", async () => {
    const file = { ...JSON.parse(json), labelProperties: { name: 'Box\ud800', labelType: 'circle\udc00' } };
    const text = JSON.stringify(file);
    expect(text).toContain('\\ud800');
    await expect(importDesignFile(Object.assign(new File([text], 'lone.json'), { text: async () => text }))).resolves.toBe(true);
    expect([window.labelName, window.labelType]).toEqual(['Box\ufffd', 'circle\ufffd']);
    expect((useDesignStore.getState().shapes[0] as unknown as Record<string, unknown>).text).toBe('a\ufffdb');
  });
});

describe('a new design', () => {
  it('is empty, unnamed and unsaved, of the size chosen', () => {
    startNewDesign(50, 25, 1, 'rectangle');
    expect(globalsNow()).toEqual({ designId: undefined, designKey: '', labelName: '', labelWidth: 50, labelHeight: 25, labelType: 'rectangle', labelMargin: 1, isNewDesign: true });
    expect(sizeEvents).toEqual([{ detail: { width: 50, height: 25 }, labelWidth: 50 }]);
    expect(shapeIds()).toEqual([]);
  });
});

describe('importing a design file', () => {
  // jsdom's File has no text(); the web views have.
  const fileOf = (content: unknown, name = 'box.json') => {
    const text = typeof content === 'string' ? content : JSON.stringify(content);
    return Object.assign(new File([text], name, { type: 'application/json' }), { text: async () => text });
  };
  const exported = (label: Record<string, unknown>, ...shapes: Record<string, unknown>[]) => ({
    ...JSON.parse(documentOf(...shapes)),
    designSize: { width: 226.77, height: 113.39 },
    labelProperties: { designKey: 'FileKey001', name: 'From file', templateId: 0, labelWidth: 70, labelHeight: 35, labelType: 'rectangle', ...label },
  });

  beforeEach(() => mocks.getLabelByKey.mockRejectedValue('Label not found'));

  it('installs the file as a new design with its label facts and shapes', async () => {
    await expect(importDesignFile(fileOf(exported({ margin: 1.5 }, rect('a'))))).resolves.toBe(true);
    expect(globalsNow()).toEqual({ designId: undefined, designKey: 'FileKey001', labelName: 'From file', labelWidth: 70, labelHeight: 35, labelType: 'rectangle', labelMargin: 1.5, isNewDesign: true });
    expect(sizeEvents).toEqual([{ detail: { width: 70, height: 35 }, labelWidth: 70 }]);
    expect(shapeIds()).toEqual(['a']);
    expect(mocks.showSuccessToast).toHaveBeenCalledWith('Successfully loaded design from box.json');
    expect(mocks.showErrorAlert).not.toHaveBeenCalled();
  });

  it('takes a file of many gallery outlines, each within the list bound', async () => {
    const wavy = Array.from({ length: 42 }, (_, i) => rect(`g${i}`, { type: 'geometry', points: new Array(720).fill(1) }));
    await expect(importDesignFile(fileOf(exported({}, ...wavy)))).resolves.toBe(true);
    expect(shapeIds()).toHaveLength(42);
  });

  it('reads a file the export wrote', async () => {
    const text = writeDesignFile(
      { shapes: [rect('w') as never], canvasSizePixels: { width: 302.36224, height: 151.18112 } },
      { designKey: '', name: 'Written', templateId: 0, labelWidth: 80, labelHeight: 40, labelType: 'circle', margin: 0 },
      new Date(),
    );
    await importDesignFile(fileOf(text));
    expect([window.labelName, window.labelWidth, window.labelType, shapeIds()]).toEqual(['Written', 80, 'circle', ['w']]);
  });

  it('takes the size from the stage when the file has no label facts, else 60 × 30 mm', async () => {
    await importDesignFile(fileOf({ className: 'Stage', attrs: { width: 302.36224, height: 151.18112 }, children: [] }));
    expect([window.labelWidth, window.labelHeight]).toEqual([80, 40]);
    await importDesignFile(fileOf({ className: 'Stage', children: [] }));
    expect([window.labelWidth, window.labelHeight, window.labelName, window.designKey, window.labelType]).toEqual([60, 30, '', '', 'rectangle']);
  });

  // A kept key that the store refuses would fail every save of the import, and nothing clears it.
  it.each([
    ['free', 'FileKey001', () => mocks.getLabelByKey.mockRejectedValue('Label not found'), 'FileKey001'],
    ['already stored', 'FileKey001', () => mocks.getLabelByKey.mockResolvedValue(ROW), ''],
    ['not checkable', 'FileKey001', () => mocks.getLabelByKey.mockRejectedValue('DB open error: x'), ''],
    ['too short', 'short', () => {}, ''],
    ['not ASCII', 'FileKey00é', () => {}, ''],
  ])('keeps the file\'s key only when it is 10 ASCII characters and not stored: %s', async (_, designKey, arrange, kept) => {
    arrange();
    await importDesignFile(fileOf(exported({ designKey })));
    expect(window.designKey).toBe(kept);
  });

  it('warns of shapes that were dropped, in place of the success toast', async () => {
    // A top-level version says the entries need no normalising; the filter then judges them as they are.
    const file = { className: 'Stage', version: 1, children: [rect('good'), { ...rect('bad'), x: 'left' }, { ...rect('worse'), width: null }] };
    await importDesignFile(fileOf(file));
    expect(mocks.showErrorAlert).toHaveBeenCalledWith('Open Warning', 'Design loaded with 1 valid shapes. 2 invalid shapes were ignored.');
    expect(mocks.showSuccessToast).not.toHaveBeenCalled();
    expect(shapeIds()).toEqual(['good']);
  });

  it('warns when no shape was valid, and opens an empty design', async () => {
    const file = { className: 'Stage', attrs: {}, version: 1, children: [{ className: 'Layer', children: [{ className: 'Rect', attrs: rect('node') }] }] };
    await importDesignFile(fileOf(file));
    expect(mocks.showErrorAlert).toHaveBeenCalledWith('Open Warning', 'Design loaded but all shapes were invalid. Opening empty design.');
    expect(shapeIds()).toEqual([]);
    expect(window.isNewDesign).toBe(true);
  });

  it.each([
    ['not JSON', '{"className": ', 'Invalid JSON file format. Please select a valid design file.'],
    ['no stage tree', { name: 'x' }, 'Invalid design file format. Please select a valid design file.'],
  ])('refuses a file that is %s and changes nothing', async (_, content, message) => {
    const before = globalsNow();
    await expect(importDesignFile(fileOf(content))).resolves.toBe(false);
    expect(mocks.showErrorAlert).toHaveBeenCalledWith('Open Failed', message);
    expect(globalsNow()).toEqual(before);
    expect(shapeIds()).toEqual(['old']);
  });

  // Every label the editor holds is one the label setup accepts; the file's own size is taken or refused whole.
  it.each<[string, Record<string, unknown>, 'mm' | 'in', string]>([
    ['a million millimetres a side', { labelWidth: 1_000_000, labelHeight: 1_000_000 }, 'mm', 'Label width cannot be greater than 200mm (200mm)'],
    ['the same in inches', { labelWidth: 1_000_000, labelHeight: 1_000_000 }, 'in', 'Label width cannot be greater than 200mm (7.87")'],
    ['a label 5 mm high', { labelWidth: 50, labelHeight: 5 }, 'mm', 'Label height cannot be less than 10mm (10mm)'],
    ['a margin of 60 mm', { labelWidth: 150, labelHeight: 150, margin: 60 }, 'mm', 'Margin cannot be greater than 50mm (50mm)'],
    ['a margin past half the height', { labelWidth: 150, labelHeight: 20, margin: 11 }, 'mm', 'Margin cannot exceed half of the label size'],
  ])('refuses a file whose label is %s, as the label setup would, and changes nothing', async (_, label, unit, message) => {
    useEditorUiStore.getState().setRulerUnit(unit);
    const before = globalsNow();
    await expect(importDesignFile(fileOf(exported(label, rect('a'))))).resolves.toBe(false);
    expect(mocks.showErrorAlert).toHaveBeenCalledWith('Open Failed', message);
    expect(globalsNow()).toEqual(before);
    expect([sizeEvents, shapeIds()]).toEqual([[], ['old']]);
  });

  it('takes a stage size of a million pixels as the label size it is, and refuses it', async () => {
    await importDesignFile(fileOf({ className: 'Stage', attrs: { width: 1e6, height: 1e6 }, children: [] }));
    expect(mocks.showErrorAlert).toHaveBeenCalledWith('Open Failed', 'Label width cannot be greater than 200mm (200mm)');
    expect(shapeIds()).toEqual(['old']);
  });

  it('holds a size within the inch allowance to the limit (0.39" is 9.906 mm, opened as 10 mm)', async () => {
    useEditorUiStore.getState().setRulerUnit('in');
    await expect(importDesignFile(fileOf(exported({ labelWidth: 9.906, labelHeight: 200.1 }, rect('a'))))).resolves.toBe(true);
    expect([window.labelWidth, window.labelHeight]).toEqual([10, 200]);
  });

  it.each([
    ['more shapes than a design holds', () => exported({}, ...Array.from({ length: 2001 }, (_, i) => rect(`s${i}`))), 'The design has too many shapes: 2001. A design can hold at most 2000 shapes.'],
    ['a text too long', () => exported({}, rect('a', { type: 'text', text: 'x'.repeat(10_001) })), 'The design holds a text of 10001 characters. A text can have at most 10000 characters.'],
    ['wave path texts of too many corners in all', () => exported({}, ...Array.from({ length: 16 }, (_, i) => rect(`w${i}`, { type: 'path-text', pathStyle: 'wave', width: 1e6 }))), 'The outlines of the design have 64000000 corners in all. A design can hold at most 250000.'],
    ['a picture past its bound', () => exported({}, picture('p', 10_000)), PICTURE_TOO_LARGE],
    ['pictures past their bound in all', () => exported({}, ...Array.from({ length: 20 }, (_, i) => picture(`p${i}`, 4724))), PICTURES_TOO_LARGE],
    // 58 KB, within the bound of list values: its indented text would be gigabytes.
    ['a list 29,000 deep in a field no kind knows', () => `{"className":"Stage","attrs":{},"children":[{"className":"Layer","attrs":{},"children":[{"className":"Rect","attrs":{"id":"r","type":"rectangle","x":5,"y":5,"width":9,"height":9,"note":${'['.repeat(29_000)}${']'.repeat(29_000)}}}]}]}`, NESTING_REFUSAL],
    // Turning it into text overflows the stack.
    ['an object a million deep', () => `{"className":"Stage","children":[],"note":${'{"a":'.repeat(1_000_000)}0${'}'.repeat(1_000_000)}}`, NESTING_REFUSAL],
    // Its records lie shallower than the saved document nests them: weighed as the document holds them.
    ['a value of a version-1 record nested deeper than the document may hold it', () => ({ className: 'Stage', children: [], version: 1, designContent: [rect('v', { note: nested(MAX_NESTING_DEPTH - 5) })] }), NESTING_REFUSAL],
    // 7,998 dashes a square, each a quarter corner.
    ['dashed outlines of too many corners in all', () => exported({}, ...Array.from({ length: 126 }, (_, i) => rect(`d${i}`, { width: 4000, height: 4000, strokeWidth: 1, hasStrokeDash: true, strokeDash: [1, 1] }))), 'The outlines of the design have 251937 corners in all, each dash counted as a part of one. A design can hold at most 250000.'],
  ])('refuses a file with %s, and changes nothing', async (_, content, message) => {
    const before = globalsNow();
    await expect(importDesignFile(fileOf(content()))).resolves.toBe(false);
    expect(mocks.showErrorAlert).toHaveBeenCalledWith('Open Failed', message);
    expect(mocks.getLabelByKey).not.toHaveBeenCalled();
    expect(globalsNow()).toEqual(before);
    expect(shapeIds()).toEqual(['old']);
    // The file a million deep takes seconds to read with every worker busy: what it checks is the refusal.
  }, 30_000);

  it('refuses a file past 16 MB without reading it', async () => {
    const text = vi.fn();
    const huge = { name: 'huge.json', size: 100 * 1024 * 1024, text } as unknown as File;
    await expect(importDesignFile(huge)).resolves.toBe(false);
    expect(text).not.toHaveBeenCalled();
    expect(mocks.showErrorAlert).toHaveBeenCalledWith('Open Failed', 'The design file is too large: 100.0 MB. A design file can be at most 16 MB.');
    expect(shapeIds()).toEqual(['old']);
  });

  it('reports a file that cannot be read', async () => {
    const unreadable = { name: 'gone.json', text: () => Promise.reject(new Error('NotReadableError')) } as unknown as File;
    await importDesignFile(unreadable);
    expect(mocks.showErrorAlert).toHaveBeenCalledWith('Open Failed', 'Cannot open file: NotReadableError');
    const silent = { name: 'x.json', text: () => Promise.reject({}) } as unknown as File;
    await importDesignFile(silent);
    expect(mocks.showErrorAlert).toHaveBeenLastCalledWith('Open Failed', 'Cannot open file: Unknown error occurred');
  });
});
