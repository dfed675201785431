// What the library does to the editor's open document: open a stored design, start a copy of one, start
// a new empty design, install an imported file, and forget the row of a design that was deleted. The
// globals are set first and announced with "labelSizeChanged"; only then are the shapes installed.

import { getLabelByKey, LABEL_NOT_FOUND, type StoredLabel } from '../../bridge/commands';
import { readDesignFile } from '../../model/designFile';
import { designContentRefusal, designFileSizeRefusal, designRefusal, shapeCountRefusal } from '../../model/designFileBounds';
import { isWellFormedDesignKey } from '../../model/designKey';
import { contentEntries, entryRecords, type ContentEntries } from '../../model/document';
import { designGlobal, dispatchLabelSizeChanged, getLabelSize, setDesignGlobals } from '../../model/labelSettings';
import type { Shape } from '../../model/shapes';
import { wellFormedValue } from '../../model/wellFormedText';
import { useDesignStore } from '../../store/designStore';
import { useEditorUiStore } from '../../store/editorUiStore';
import { showErrorAlert, showSuccessToast } from '../frame/alerts';
import { acceptedSizeMm, checkLabelSizeMm, type SizeMm } from '../labelSetup/labelSetupRules';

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

/** The shapes of a design's entries that the editor can draw, and how many records they gave. */
export function loadableShapes(entries: ContentEntries): { kept: Shape[]; read: number } {
  const read = entryRecords(entries);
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

/**
 * The label of a document as the editor may hold it, or the label setup's refusal of it (in the
 * editor's unit, as the setup words it). Every label the editor holds is one the setup accepts: a
 * size from a file or a stored row is taken only within the same limits, not cut to them, since the
 * shapes were laid out for the size the document says.
 */
export function acceptedLabel(widthMm: number, heightMm: number, marginMm: number): { size: SizeMm } | { refusal: string } {
  const size = { width: widthMm, height: heightMm, margin: marginMm };
  const refusal = checkLabelSizeMm(size, useEditorUiStore.getState().rulerUnit);
  return refusal === null ? { size: acceptedSizeMm(size) } : { refusal };
}

/**
 * The loadable shapes of a design read from a file, a row or the page, or the refusal of a design past
 * the bounds: the count, the texts, lists and nesting before any shape is made, then the shapes made as
 * the editor would hold them (their outlines; their values as deep as the saved document nests them,
 * whatever form the content had), so that every design that loads also saves and exports. Its strings
 * are taken with each lone surrogate as U+FFFD; `content` is repaired in place.
 */
export function weighedShapes(entries: ContentEntries, content: unknown): { kept: Shape[]; read: number } | string {
  const tooMuch = shapeCountRefusal(entries.entries.length) ?? designContentRefusal(content);
  if (tooMuch) return tooMuch;
  // Only once weighed is the content known to be shallow enough (and finite) to walk again.
  wellFormedValue(content);
  const shapes = loadableShapes(entries);
  return designRefusal(shapes.kept) ?? shapes;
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

function storedGlobals(kind: StoredKind, row: StoredLabel, size: SizeMm): DocumentGlobals {
  const geometry = {
    labelWidth: size.width,
    labelHeight: size.height,
    labelType: row.shape_type || 'rectangle',
    labelMargin: size.margin,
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
  const label = acceptedLabel(Number(row.width), Number(row.height), Number(row.margin || 0));
  if ('refusal' in label) {
    showErrorAlert(texts.title, label.refusal);
    return false;
  }
  // A stored design is weighed as a file is: a row written by an older editor may hold anything.
  const shapes = weighedShapes(contentEntries(document), document);
  if (typeof shapes === 'string') {
    showErrorAlert(texts.title, shapes);
    return false;
  }
  installDocument(storedGlobals(kind, row, label.size), shapes.kept);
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
  if (Number(designGlobal('designId')) !== id || id === 0) return;
  setDesignGlobals({ designId: undefined, designKey: '', isNewDesign: true });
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

function refuseFile(message: string): false {
  showErrorAlert('Open Failed', message);
  return false;
}

/**
 * Installs a JSON design file in the editor; resolves true when it was, false after a refusal, which
 * leaves the open design as it was. Each step is bounded before it runs (see designFileBounds), so no
 * file holds up the page: the size before the file is read, the label, the shape count and the texts
 * before any shape is made.
 */
export async function importDesignFile(file: File): Promise<boolean> {
  try {
    const tooLarge = designFileSizeRefusal(file.size);
    if (tooLarge) return refuseFile(tooLarge);
    const reading = readDesignFile(await file.text(), getLabelSize('mm').scale);
    if (!reading.ok) {
      if (reading.reason === 'json') {
        console.error('JSON parse error:', reading.error);
        return refuseFile('Invalid JSON file format. Please select a valid design file.');
      }
      return refuseFile('Invalid design file format. Please select a valid design file.');
    }
    const { label, content } = reading;
    const accepted = acceptedLabel(label.widthMm, label.heightMm, label.marginMm);
    if ('refusal' in accepted) return refuseFile(accepted.refusal);
    const shapes = weighedShapes(contentEntries(content), content);
    if (typeof shapes === 'string') return refuseFile(shapes);
    const { kept, read } = shapes;
    const { size } = accepted;
    const designKey = await importableKey(label.designKey);
    installDocument(
      {
        designId: undefined,
        designKey,
        labelName: label.name,
        labelWidth: size.width,
        labelHeight: size.height,
        labelType: label.labelType,
        labelMargin: size.margin,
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
