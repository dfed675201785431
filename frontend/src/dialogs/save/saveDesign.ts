// Storing the open design in the label library: a new row for a new design, an update of its row
// otherwise. The design, its description, document and thumbnail are taken at the moment of the call;
// the window globals change only after the store has answered, so a failed save leaves them as they
// were. One save at a time: while one waits for the store, further saves are ignored.

import Konva from 'konva';
import {
  getLabel,
  getLabelByKey,
  LABEL_NOT_FOUND,
  saveLabel,
  updateLabel,
  type SaveLabelArgs,
} from '../../bridge/commands';
import { bitmapsDecoded } from '../../canvas/renderers/useBitmap';
import { UNSAVED_IDS, writeDesignDocument } from '../../model/document';
import { generateDesignKey, isWellFormedDesignKey } from '../../model/designKey';
import {
  designGlobal,
  dispatchResetUnsavedChanges,
  setDesignGlobals,
  typeAndSizeName,
} from '../../model/labelSettings';
import type { Shape } from '../../model/shapes';
import { useDesignStore } from '../../store/designStore';
import { useEditorUiStore } from '../../store/editorUiStore';
import { showErrorAlert, showSuccessToast } from '../frame/alerts';
import { FALLBACK_SAVE_NAME } from './proposedName';
import { designThumbnail } from './thumbnail';


const DESCRIBED_TYPES = new Set(['text', 'barcode', 'qrcode']);

/** The lower-cased texts and values of text, barcode and QR code shapes, each once, in store order. */
export function designDescription(shapes: readonly Shape[]): string {
  const texts = new Set<string>();
  for (const shape of shapes) {
    if (!DESCRIBED_TYPES.has(shape.type)) continue;
    const record = shape as unknown as Record<string, unknown>;
    for (const field of ['text', 'value']) {
      const value = record[field];
      if (typeof value === 'string' && value !== '') texts.add(value.toLowerCase());
    }
  }
  return [...texts].join(' ');
}

function savedLabelType(): string {
  const type = designGlobal('labelType');
  return typeof type === 'string' && type !== '' ? type : 'rectangle';
}

/** The default name of the open label from the globals: rectangle_60x30; 50 for a side that is no number. */
export function defaultLabelName(): string {
  const side = (value: unknown) => (typeof value === 'number' ? value : 50);
  return typeAndSizeName(savedLabelType(), side(designGlobal('labelWidth')), side(designGlobal('labelHeight')));
}

/** The name an update (or a save without the prompt) stores. */
export function currentSaveName(): string {
  return designGlobal('labelName') || FALLBACK_SAVE_NAME;
}

function nonZeroOr(value: unknown, fallback: number): number {
  const n = Number(value);
  return value !== undefined && value !== null && Number.isFinite(n) && n !== 0 ? n : fallback;
}

/** What a failure says to the user: the store's own text, or an error's message. */
export function failureText(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}

type Fields = Omit<SaveLabelArgs, 'key'>;

/** Everything a save stores, taken from the store, the canvas and the globals now. */
function collectFields(name: string): Fields {
  const stage = Konva.stages[0];
  if (!stage) throw new Error('Stage is not found!');
  const { shapes, canvasSizePixels } = useDesignStore.getState();
  const saved = shapes.filter((shape) => !UNSAVED_IDS.has(shape.id));
  const description = designDescription(saved);
  const json = writeDesignDocument({ shapes: saved, canvasSizePixels });
  if (!stage.getLayers()[0]) throw new Error('Layer is not found!');
  const givenMargin = designGlobal('labelMargin');
  const margin = Number(givenMargin);
  return {
    name,
    description,
    width: nonZeroOr(designGlobal('labelWidth'), 50),
    height: nonZeroOr(designGlobal('labelHeight'), 50),
    shape_type: savedLabelType(),
    margin: givenMargin !== undefined && Number.isFinite(margin) ? margin : 0,
    json,
    thumbnail_base64: designThumbnail(),
  };
}

type Target = { kind: 'update'; id: number } | { kind: 'insert'; key: string };

/**
 * Update only a row that is still there: the store answers an update of a missing row with success
 * and stores nothing. A row that is gone is inserted again, under its old key while no other row has
 * taken it.
 */
async function saveTarget(): Promise<Target> {
  const id = Number(designGlobal('designId'));
  const givenKey = designGlobal('designKey');
  const key = typeof givenKey === 'string' ? givenKey : '';
  const isUpdate = id !== 0 && Number.isFinite(id) && designGlobal('isNewDesign') !== true;
  if (!isUpdate) return { kind: 'insert', key: key || generateDesignKey() };

  const gone = (failure: unknown) => {
    if (failure !== LABEL_NOT_FOUND) throw failure;
    return undefined;
  };
  if (key !== '') {
    const row = await getLabelByKey(key).catch(gone);
    if (row?.id === id) return { kind: 'update', id };
    const keyIsFree = row === undefined && isWellFormedDesignKey(key);
    return { kind: 'insert', key: keyIsFree ? key : generateDesignKey() };
  }
  const row = await getLabel(id).catch(gone);
  return row ? { kind: 'update', id } : { kind: 'insert', key: generateDesignKey() };
}

async function store(name: string): Promise<void> {
  // The thumbnail shows every picture: one still decoding would be left out.
  await bitmapsDecoded();
  const fields = collectFields(name);
  const target = await saveTarget();
  if (target.kind === 'update') {
    await updateLabel({ id: target.id, ...fields });
    showSuccessToast(`Design "${name}" updated successfully!`);
  } else {
    const id = await saveLabel({ ...fields, key: target.key });
    setDesignGlobals({ designId: id, designKey: target.key, labelName: name, isNewDesign: false });
    showSuccessToast(`Design "${name}" saved successfully!`);
  }
  dispatchResetUnsavedChanges();
}

let inFlight: Promise<void> | null = null;

/** Whether a save is waiting for the label store. */
export function isSaveInFlight(): boolean {
  return inFlight !== null;
}

/**
 * Saves the design under `given`, each lone surrogate in it as U+FFFD (the store could not take it).
 * A failure is shown as "Save Failed" with its text and passed on. Resolves false, without doing
 * anything, while another save is still waiting for the store.
 */
export function saveDesign(given: string): Promise<boolean> {
  if (inFlight) return Promise.resolve(false);
  const name = given.toWellFormed();
  const ui = useEditorUiStore.getState();
  ui.setSaving(true);
  const run = (async () => {
    try {
      await store(name);
    } catch (failure) {
      console.error('Save error:', failure);
      showErrorAlert('Save Failed', failureText(failure));
      throw failure;
    }
  })();
  inFlight = run.finally(() => {
    inFlight = null;
    useEditorUiStore.getState().setSaving(false);
  });
  return inFlight.then(() => true);
}
