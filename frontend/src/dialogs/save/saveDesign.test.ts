import Konva from 'konva';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Shape } from '../../model/shapes';
import { useDesignStore } from '../../store/designStore';
import { useEditorUiStore } from '../../store/editorUiStore';

const mocks = vi.hoisted(() => ({
  saveLabel: vi.fn(),
  updateLabel: vi.fn(),
  getLabelByKey: vi.fn(),
  getLabel: vi.fn(),
  showErrorAlert: vi.fn(),
  showSuccessToast: vi.fn(),
  thumbnail: vi.fn(),
}));
vi.mock('../../bridge/commands', () => ({
  LABEL_NOT_FOUND: 'Label not found',
  saveLabel: mocks.saveLabel,
  updateLabel: mocks.updateLabel,
  getLabelByKey: mocks.getLabelByKey,
  getLabel: mocks.getLabel,
}));
vi.mock('../frame/alerts', () => ({ showErrorAlert: mocks.showErrorAlert, showSuccessToast: mocks.showSuccessToast }));
vi.mock('./thumbnail', () => ({ designThumbnail: mocks.thumbnail }));

import { defaultLabelName, designDescription, isSaveInFlight, saveDesign } from './saveDesign';

const THUMBNAIL = 'data:image/png;base64,iVBORw0KGgo=';
const CANVAS = { width: 226.77168, height: 113.38584 };

const shape = (type: string, fields: Record<string, unknown> = {}) =>
  ({ type, id: `${type}-${Math.random()}`, x: 1, y: 1, width: 10, height: 10, ...fields }) as unknown as Shape;

/** A stand-in for the canvas stage: the save only asks whether it and its layer are there. */
function putStage(layers: unknown[] = [{}]) {
  Konva.stages.push({ getLayers: () => layers } as unknown as Konva.Stage);
}

function setGlobals(globals: Partial<Window>) {
  Object.assign(window, {
    designId: 0,
    designKey: '',
    labelName: 'rectangle_60x30',
    labelWidth: 60,
    labelHeight: 30,
    labelType: 'rectangle',
    labelMargin: 0,
    isNewDesign: true,
    ...globals,
  });
}

const GLOBAL_NAMES = ['designId', 'designKey', 'labelName', 'isNewDesign', 'labelWidth', 'labelHeight', 'labelType', 'labelMargin'] as const;
const globalsNow = () => Object.fromEntries(GLOBAL_NAMES.map((name) => [name, window[name]]));

let resets = 0;
const onReset = () => resets++;

beforeEach(() => {
  Konva.stages.length = 0;
  putStage();
  for (const mock of Object.values(mocks)) mock.mockReset();
  mocks.thumbnail.mockReturnValue(THUMBNAIL);
  mocks.saveLabel.mockResolvedValue(41);
  mocks.updateLabel.mockResolvedValue(null);
  useDesignStore.setState({ shapes: [shape('text', { text: 'Hello' })], canvasSizePixels: CANVAS });
  useEditorUiStore.setState({ isSaving: false });
  setGlobals({});
  resets = 0;
  window.addEventListener('resetUnsavedChanges', onReset);
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  window.removeEventListener('resetUnsavedChanges', onReset);
  Konva.stages.length = 0;
  vi.restoreAllMocks();
});

describe('designDescription', () => {
  it.each<[string, Shape[], string]>([
    ['texts lower-cased, repeats dropped in place', [shape('text', { text: 'Hello' }), shape('text', { text: 'hello' }), shape('text', { text: 'ABC' })], 'hello abc'],
    ['barcode and QR code texts, and a value field', [shape('barcode', { text: '123' }), shape('qrcode', { text: 'https://x', value: 'V' })], '123 https://x v'],
    ['hidden shapes too', [shape('text', { text: 'A', visible: false })], 'a'],
    ['nothing from other kinds, path text included', [shape('path-text', { text: 'Curve' }), shape('rectangle', { text: 'R' })], ''],
    ['nothing from empty or non-text values', [shape('text', { text: '' }), shape('text', { text: 7 })], ''],
  ])('%s', (_, shapes, expected) => {
    expect(designDescription(shapes)).toBe(expected);
  });
});

describe('defaultLabelName', () => {
  it.each<[Partial<Window>, string]>([
    [{ labelType: 'rectangle', labelWidth: 60, labelHeight: 30 }, 'rectangle_60x30'],
    [{ labelType: 'circle', labelWidth: 62.5, labelHeight: 62.5 }, 'circle_62.5x62.5'],
    [{ labelWidth: 59.5 }, 'rectangle_59.5x30'],
    [{ labelWidth: 60.0000001 }, 'rectangle_60x30'],
    [{ labelType: '', labelWidth: undefined, labelHeight: '30' as unknown as number }, 'rectangle_50x50'],
    [{ labelWidth: Infinity }, 'rectangle_0x30'],
  ])('%j gives %s', (globals, name) => {
    setGlobals(globals);
    expect(defaultLabelName()).toBe(name);
  });
});

describe('saving a new design', () => {
  it('inserts the design under a new key, then gives the globals its row', async () => {
    setGlobals({ labelMargin: 1.5, labelType: 'circle', labelWidth: 40, labelHeight: 40 });
    await expect(saveDesign('Box')).resolves.toBe(true);

    expect(mocks.saveLabel).toHaveBeenCalledTimes(1);
    const args = mocks.saveLabel.mock.calls[0][0];
    expect(args).toEqual({
      name: 'Box',
      description: 'hello',
      width: 40,
      height: 40,
      shape_type: 'circle',
      margin: 1.5,
      json: expect.any(String),
      thumbnail_base64: THUMBNAIL,
      key: expect.stringMatching(/^[A-Za-z0-9]{10}$/),
    });
    const document = JSON.parse(args.json);
    expect(document.attrs).toEqual(CANVAS);
    expect(document.children[0].children[0].attrs.text).toBe('Hello');
    expect(globalsNow()).toMatchObject({ designId: 41, designKey: args.key, labelName: 'Box', isNewDesign: false });
    expect(mocks.showSuccessToast).toHaveBeenCalledWith('Design "Box" saved successfully!');
    expect(resets).toBe(1);
  });

  it('stores a name holding a lone surrogate with U+FFFD in its place', async () => {
    await expect(saveDesign('Box\ud800')).resolves.toBe(true);
    expect(mocks.saveLabel.mock.calls[0][0].name).toBe('Box\ufffd');
    expect(globalsNow()).toMatchObject({ labelName: 'Box\ufffd' });
  });

  it('keeps a key the design already has, and fills sizes that are missing', async () => {
    setGlobals({ designKey: 'GivenKey01', labelWidth: 0, labelHeight: undefined, labelType: '', labelMargin: undefined });
    await saveDesign('X');
    expect(mocks.saveLabel.mock.calls[0][0]).toMatchObject({ key: 'GivenKey01', width: 50, height: 50, shape_type: 'rectangle', margin: 0 });
  });

  it('leaves canvas furniture out of the document', async () => {
    useDesignStore.setState({ shapes: [shape('rectangle', { id: 'canvas-background' }), shape('text', { text: 'T', id: 't' })] });
    await saveDesign('X');
    const nodes = JSON.parse(mocks.saveLabel.mock.calls[0][0].json).children[0].children;
    expect(nodes.map((n: { attrs: Shape }) => n.attrs.id)).toEqual(['t']);
  });

  it('inserts at once when the design is not new but has no row', async () => {
    setGlobals({ isNewDesign: false, designId: undefined, designKey: 'GivenKey01' });
    await saveDesign('Handed');
    expect(mocks.saveLabel).toHaveBeenCalledTimes(1);
    expect(mocks.getLabelByKey).not.toHaveBeenCalled();
    expect(window.designId).toBe(41);
  });
});

describe('saving a stored design', () => {
  beforeEach(() => setGlobals({ isNewDesign: false, designId: 7, designKey: 'StoredKey1', labelName: 'Box' }));

  it('updates its row when the row is still there; the globals stay', async () => {
    mocks.getLabelByKey.mockResolvedValue({ id: 7, key: 'StoredKey1' });
    const before = globalsNow();
    await saveDesign('Box');
    expect(mocks.getLabelByKey).toHaveBeenCalledWith('StoredKey1');
    expect(mocks.saveLabel).not.toHaveBeenCalled();
    expect(mocks.updateLabel).toHaveBeenCalledWith({
      id: 7, name: 'Box', description: 'hello', width: 60, height: 30, shape_type: 'rectangle', margin: 0, json: expect.any(String), thumbnail_base64: THUMBNAIL,
    });
    expect(mocks.updateLabel.mock.calls[0][0]).not.toHaveProperty('key');
    expect(globalsNow()).toEqual(before);
    expect(mocks.showSuccessToast).toHaveBeenCalledWith('Design "Box" updated successfully!');
    expect(resets).toBe(1);
  });

  // The store answers an update of a missing row with success and stores nothing.
  it.each<[string, () => void, string | RegExp]>([
    ['a row that is gone is inserted again under its key', () => mocks.getLabelByKey.mockRejectedValue('Label not found'), 'StoredKey1'],
    ['a key now held by another row gets a new key', () => mocks.getLabelByKey.mockResolvedValue({ id: 9, key: 'StoredKey1' }), /^(?!StoredKey1)[A-Za-z0-9]{10}$/],
  ])('%s', async (_, arrange, key) => {
    arrange();
    await saveDesign('Box');
    expect(mocks.updateLabel).not.toHaveBeenCalled();
    expect(mocks.saveLabel).toHaveBeenCalledTimes(1);
    const args = mocks.saveLabel.mock.calls[0][0];
    expect(args.key).toMatch(key);
    expect(globalsNow()).toMatchObject({ designId: 41, designKey: args.key, labelName: 'Box', isNewDesign: false });
    expect(mocks.showSuccessToast).toHaveBeenCalledWith('Design "Box" saved successfully!');
  });

  it('without a key, looks the row up by its id', async () => {
    setGlobals({ isNewDesign: false, designId: 7, designKey: '' });
    mocks.getLabel.mockResolvedValueOnce(['Box', '', '', 60, 30, '{}']);
    await saveDesign('Box');
    expect(mocks.getLabel).toHaveBeenCalledWith(7);
    expect(mocks.updateLabel).toHaveBeenCalledTimes(1);

    mocks.getLabel.mockRejectedValueOnce('Label not found');
    await saveDesign('Box');
    expect(mocks.saveLabel).toHaveBeenCalledTimes(1);
    expect(mocks.saveLabel.mock.calls[0][0].key).toMatch(/^[A-Za-z0-9]{10}$/);
  });
});

describe('a failed save', () => {
  type Case = [string, Partial<Window>, () => void, string];
  const stored = { isNewDesign: false, designId: 7, designKey: 'StoredKey1' };
  it.each<Case>([
    ['refused key', {}, () => mocks.saveLabel.mockRejectedValue('Invalid key: must be 10 ASCII characters'), 'Invalid key: must be 10 ASCII characters'],
    ['stored key', {}, () => mocks.saveLabel.mockRejectedValue('DB insert error: UNIQUE constraint failed: labels.key'), 'DB insert error: UNIQUE constraint failed: labels.key'],
    ['update refused', stored, () => {
      mocks.getLabelByKey.mockResolvedValue({ id: 7 });
      mocks.updateLabel.mockRejectedValue('DB update error: disk I/O error');
    }, 'DB update error: disk I/O error'],
    ['row check refused', stored, () => mocks.getLabelByKey.mockRejectedValue('DB open error: unable to open database file'), 'DB open error: unable to open database file'],
    ['no canvas stage', {}, () => (Konva.stages.length = 0), 'Stage is not found!'],
    ['a stage without a layer', {}, () => {
      Konva.stages.length = 0;
      putStage([]);
    }, 'Layer is not found!'],
  ])('shows "Save Failed" and leaves the globals unchanged: %s', async (_, globals, arrange, message) => {
    setGlobals(globals);
    arrange();
    const before = globalsNow();
    await expect(saveDesign('Box')).rejects.toBeDefined();
    expect(mocks.showErrorAlert).toHaveBeenCalledWith('Save Failed', message);
    expect(console.error).toHaveBeenCalledWith('Save error:', expect.anything());
    expect(globalsNow()).toEqual(before);
    expect(mocks.showSuccessToast).not.toHaveBeenCalled();
    expect(resets).toBe(0);
    expect(isSaveInFlight()).toBe(false);
  });

  it('goes on without a thumbnail when none can be drawn', async () => {
    mocks.thumbnail.mockReturnValue('');
    await saveDesign('Box');
    expect(mocks.saveLabel.mock.calls[0][0].thumbnail_base64).toBe('');
  });
});

describe('one save at a time', () => {
  it('ignores saves while one waits for the store, and disables Save meanwhile', async () => {
    let answer!: (id: number) => void;
    mocks.saveLabel.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const first = saveDesign('Box');
    expect(useEditorUiStore.getState().isSaving).toBe(true);
    await expect(saveDesign('Box')).resolves.toBe(false);
    await Promise.resolve();
    expect(mocks.saveLabel).toHaveBeenCalledTimes(1);

    answer(41);
    await expect(first).resolves.toBe(true);
    expect(useEditorUiStore.getState().isSaving).toBe(false);
    // The next save finds the row the first one made.
    mocks.getLabelByKey.mockImplementation(async (key: string) => ({ id: 41, key }));
    await expect(saveDesign('Box')).resolves.toBe(true);
    expect(mocks.saveLabel).toHaveBeenCalledTimes(1);
    expect(mocks.updateLabel).toHaveBeenCalledTimes(1);
  });

  it('takes saves again after a failure', async () => {
    mocks.saveLabel.mockRejectedValueOnce('DB open error: x');
    await expect(saveDesign('Box')).rejects.toBe('DB open error: x');
    expect(useEditorUiStore.getState().isSaving).toBe(false);
    await expect(saveDesign('Box')).resolves.toBe(true);
  });
});
