// What the library does to the editor's open document: open a stored design, start a copy of one, start
// a new empty design, install an imported file, and forget the row of a design that was deleted. The
// globals are set first and announced with "labelSizeChanged"; only then are the shapes installed.

import { getLabelByKey, LABEL_NOT_FOUND, type StoredLabel } from '../../bridge/commands';
import { readDesignFile } from '../../model/designFile';
import { isWellFormedDesignKey } from '../../model/designKey';
import { loadContent } from '../../model/document';
import { dispatchLabelSizeChanged, getLabelSize } from '../../model/labelSettings';
import type { Shape } from '../../model/shapes';
import { useDesignStore } from '../../store/designStore';
import { showErrorAlert, showSuccessToast } from '../frame/alerts';

/** The facts of a document that are not shapes; `designId` undefined for a design without a row. */
export interface DocumentGlobals {
  designId: number | undefined;
  designKey: string;
  labelName: string;
  labelWidth: number;
  labelHeight: number;
  labelType: string;
  labelMargin: number;
  isNewDesign: boolean;
}

export function installDocument(globals: DocumentGlobals, shapes: Shape[]): void {
  Object.assign(window, globals);
  dispatchLabelSizeChanged({ width: globals.labelWidth, height: globals.labelHeight });
  useDesignStore.getState().loadDesign(shapes);
}

const isFiniteNumber = (value: unknown) => typeof value === 'number' && Number.isFinite(value);

/** The shapes of a design's content that the editor can draw, and how many entries it held. */
export function loadableShapes(content: unknown): { kept: Shape[]; read: number } {
  const read = loadContent(content);
  const kept = read.filter((entry) => {
    const r = entry as unknown as Record<string, unknown>;
    return (
      typeof r === 'object' && r !== null &&
      typeof r.id === 'string' && r.id !== '' &&
      typeof r.type === 'string' && r.type !== '' &&
      isFiniteNumber(r.x) && isFiniteNumber(r.y) && isFiniteNumber(r.width) && isFiniteNumber(r.height)
    );
  });
  return { kept, read: read.length };
}

// ---- stored designs ------------------------------------------------------------------------------

type StoredKind = 'open' | 'duplicate';

const STORED_TEXTS: Record<StoredKind, { title: string; console: string; fallback: string; toast: (name: string) => string }> = {
  open: {
    title: 'Open Failed',
    console: 'Open error:',
    fallback: 'Failed to open design',
    toast: (name) => `Successfully loaded "${name}"`,
  },
  duplicate: {
    title: 'Duplicate Failed',
    console: 'Duplicate error:',
    fallback: 'Failed to duplicate design',
    toast: (name) => `Duplicated "${name}" as new label`,
  },
};

function storedGlobals(kind: StoredKind, row: StoredLabel): DocumentGlobals {
  const geometry = {
    labelWidth: row.width,
    labelHeight: row.height,
    labelType: row.shape_type || 'rectangle',
    labelMargin: row.margin || 0,
  };
  return kind === 'open'
    ? { ...geometry, designId: row.id, designKey: row.key, labelName: row.name, isNewDesign: false }
    : { ...geometry, designId: undefined, designKey: '', labelName: `${row.name} (Copy)`, isNewDesign: true };
}

/**
 * Opens the stored design of `key`, or starts an unsaved copy of it. Resolves true when the design is
 * in the editor; on a failure the editor is left as it was and the alert says why.
 */
export async function loadStoredDesign(kind: StoredKind, key: string): Promise<boolean> {
  const texts = STORED_TEXTS[kind];
  let row: StoredLabel;
  try {
    row = await getLabelByKey(key);
  } catch (failure) {
    console.error(texts.console, failure);
    // The store's own texts ("Label not found") are plain text: those read as the fallback.
    showErrorAlert(texts.title, failure instanceof Error ? failure.message : texts.fallback);
    return false;
  }
  let document: unknown;
  try {
    document = JSON.parse(row.json);
  } catch (failure) {
    console.error('JSON parse error:', failure);
    showErrorAlert(texts.title, 'Invalid design data format.');
    return false;
  }
  installDocument(storedGlobals(kind, row), loadableShapes(document).kept);
  showSuccessToast(texts.toast(row.name));
  return true;
}

/** Starts a new, empty design of the given size (mm) and type. */
export function startNewDesign(widthMm: number, heightMm: number, marginMm: number, labelType: string): void {
  installDocument(
    {
      designId: undefined,
      designKey: '',
      labelName: '',
      labelWidth: widthMm,
      labelHeight: heightMm,
      labelType: labelType || 'rectangle',
      labelMargin: marginMm || 0,
      isNewDesign: true,
    },
    [],
  );
}

/**
 * The row of the open design was deleted: the design stays in the editor, unsaved, under its name.
 * Its next save inserts it as new (an update of the missing row would store nothing).
 */
export function forgetDeletedDesign(id: number): void {
  if (Number(window.designId) !== id || id === 0) return;
  window.designId = undefined;
  window.designKey = '';
  window.isNewDesign = true;
}

// ---- design files --------------------------------------------------------------------------------

/**
 * The file's key when a save could use it: 10 ASCII characters that no stored row has. Otherwise "",
 * so the first save makes a new key (a refused key would fail every save of the import).
 */
async function importableKey(key: string): Promise<string> {
  if (!isWellFormedDesignKey(key)) return '';
  try {
    await getLabelByKey(key);
    return '';
  } catch (failure) {
    return failure === LABEL_NOT_FOUND ? key : '';
  }
}

/** Installs a JSON design file in the editor; resolves true when it was, false after a refusal. */
export async function importDesignFile(file: File): Promise<boolean> {
  try {
    const reading = readDesignFile(await file.text(), getLabelSize('mm').scale);
    if (!reading.ok) {
      if (reading.reason === 'json') {
        console.error('JSON parse error:', reading.error);
        showErrorAlert('Open Failed', 'Invalid JSON file format. Please select a valid design file.');
      } else {
        showErrorAlert('Open Failed', 'Invalid design file format. Please select a valid design file.');
      }
      return false;
    }
    const { label, content } = reading;
    const designKey = await importableKey(label.designKey);
    const { kept, read } = loadableShapes(content);
    installDocument(
      {
        designId: undefined,
        designKey,
        labelName: label.name,
        labelWidth: label.widthMm,
        labelHeight: label.heightMm,
        labelType: label.labelType,
        labelMargin: label.marginMm,
        isNewDesign: true,
      },
      kept,
    );
    // A warning stays on screen in place of the success toast, which would replace it at once.
    if (read > 0 && kept.length === 0) {
      showErrorAlert('Open Warning', 'Design loaded but all shapes were invalid. Opening empty design.');
    } else if (kept.length < read) {
      showErrorAlert('Open Warning', `Design loaded with ${kept.length} valid shapes. ${read - kept.length} invalid shapes were ignored.`);
    } else {
      showSuccessToast(`Successfully loaded design from ${file.name}`);
    }
    return true;
  } catch (failure) {
    console.error('File open error:', failure);
    const message = failure instanceof Error ? failure.message : typeof failure === 'string' ? failure : '';
    showErrorAlert('Open Failed', `Cannot open file: ${message || 'Unknown error occurred'}`);
    return false;
  }
}
