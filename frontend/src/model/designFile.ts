// The JSON design file: the saved design document (stage, layer, one node per shape) followed by the
// label's own facts and the file's identity, as two-blank pretty-printed JSON. Written by the export
// dialog, read back by the library's import. No DOM and no window globals here: callers pass them in.

import { buildDesignDocument, type DesignDocument, type DesignSource } from './document';
import { DEFAULT_LABEL_HEIGHT_MM, DEFAULT_LABEL_WIDTH_MM, DEFAULT_PIXELS_PER_MM, type LabelType } from './labelSettings';

export const DESIGN_FILE_FORMAT = 'Tiklon Design File';
export const DESIGN_FILE_VERSION = '1.1';

/** The label as the file describes it; sizes and margin in mm. Key order is the file's. */
export interface DesignFileLabel {
  designKey: string;
  name: string;
  templateId: number;
  labelWidth: number;
  labelHeight: number;
  labelType: LabelType;
  /** Written so that a design comes back from its file with its margin. */
  margin: number;
}

export interface DesignFileInfo {
  format: typeof DESIGN_FILE_FORMAT;
  version: typeof DESIGN_FILE_VERSION;
  /** ISO 8601 in UTC with milliseconds: 24 characters ending in Z. */
  exportedAt: string;
}

export interface DesignFile extends DesignDocument {
  designSize: { width: number; height: number };
  labelProperties: DesignFileLabel;
  exportInfo: DesignFileInfo;
}

export function buildDesignFile(source: DesignSource, label: DesignFileLabel, exportedAt: Date): DesignFile {
  const document = buildDesignDocument(source);
  return {
    ...document,
    designSize: { width: document.attrs.width, height: document.attrs.height },
    labelProperties: {
      designKey: label.designKey,
      name: label.name,
      templateId: label.templateId,
      labelWidth: label.labelWidth,
      labelHeight: label.labelHeight,
      labelType: label.labelType,
      margin: label.margin,
    },
    exportInfo: { format: DESIGN_FILE_FORMAT, version: DESIGN_FILE_VERSION, exportedAt: exportedAt.toISOString() },
  };
}

/**
 * The file's text: every member and element on its own line, two blanks per level, shortest
 * round-trip numbers, only quotes, backslashes and control characters escaped, no final line break.
 */
export function designFileText(file: DesignFile): string {
  return JSON.stringify(file, null, 2);
}

export function writeDesignFile(source: DesignSource, label: DesignFileLabel, exportedAt: Date): string {
  return designFileText(buildDesignFile(source, label, exportedAt));
}

// ---- reading ---------------------------------------------------------------------------------

/** What an imported file says of its label. Sizes and margin in mm. */
export interface ImportedLabel {
  widthMm: number;
  heightMm: number;
  /** The file's key as written, "" when it has none; whether it may be kept is the importer's call. */
  designKey: string;
  /** The file's type text as written (any non-empty text), else "rectangle". */
  labelType: string;
  marginMm: number;
  name: string;
}

export type DesignFileReading =
  | { ok: true; content: Record<string, unknown>; label: ImportedLabel }
  /** `json`: the text is not JSON; `format`: it is JSON but no design (no className, no children). */
  | { ok: false; reason: 'json'; error: unknown }
  | { ok: false; reason: 'format' };

type Entry = Record<string, unknown>;

const isObject = (value: unknown): value is Entry =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const usableSize = (value: unknown): value is number =>
  typeof value === 'number' && Number.isFinite(value) && value > 0;

/** A text of the file as the editor may hold it: each lone surrogate as U+FFFD (see wellFormedText). */
const text = (value: unknown, fallback: string) => (typeof value === 'string' && value !== '' ? value.toWellFormed() : fallback);

/**
 * One side of the label in mm: the label's own size, else the design's size in design px (the file's
 * `designSize`, else the stage's `attrs`), else the default. A source counts only when it is a finite
 * number above 0, so a damaged size falls through to the next source instead of making the label
 * NaN or 0 mm wide.
 */
function sideMm(file: Entry, label: Entry, side: 'width' | 'height', pixelsPerMm: number): number {
  const own = label[side === 'width' ? 'labelWidth' : 'labelHeight'];
  if (usableSize(own)) return own;
  for (const source of [file.designSize, file.attrs]) {
    const px = isObject(source) ? source[side] : undefined;
    if (usableSize(px)) return px / pixelsPerMm;
  }
  return side === 'width' ? DEFAULT_LABEL_WIDTH_MM : DEFAULT_LABEL_HEIGHT_MM;
}

/** Reads a design file's text; the shapes are left to the design loader (`loadContent` of `content`). */
export function readDesignFile(source: string, pixelsPerMm: number = DEFAULT_PIXELS_PER_MM): DesignFileReading {
  let parsed: unknown;
  try {
    // A byte-order mark, as some editors add on saving, is no reason to refuse the file.
    parsed = JSON.parse(source.startsWith('\uFEFF') ? source.slice(1) : source);
  } catch (error) {
    return { ok: false, reason: 'json', error };
  }
  if (!isObject(parsed) || typeof parsed.className !== 'string' || parsed.className === '' || !('children' in parsed)) {
    return { ok: false, reason: 'format' };
  }
  const label = isObject(parsed.labelProperties) ? parsed.labelProperties : {};
  const perMm = usableSize(pixelsPerMm) ? pixelsPerMm : DEFAULT_PIXELS_PER_MM;
  const margin = label.margin;
  return {
    ok: true,
    content: parsed,
    label: {
      widthMm: sideMm(parsed, label, 'width', perMm),
      heightMm: sideMm(parsed, label, 'height', perMm),
      designKey: typeof label.designKey === 'string' ? label.designKey : '',
      labelType: text(label.labelType, 'rectangle'),
      marginMm: typeof margin === 'number' && Number.isFinite(margin) && margin >= 0 ? margin : 0,
      name: text(label.name, ''),
    },
  };
}
