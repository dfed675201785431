// What an export writes, apart from the drawing itself: the choices and their stored record, the
// proposed file name, the image's pixel ratio and the PDF page. No DOM here.

import type { StoredSettingsRecord } from '../../model/storedSettings';

export type ExportFormat = 'png' | 'pdf' | 'json';
export type ExportDpi = 203 | 300 | 600;

export interface ExportSettings {
  format: ExportFormat;
  dpi: ExportDpi;
  includeBackground: boolean;
}

export const EXPORT_SETTINGS: StoredSettingsRecord<ExportSettings> = {
  key: 'exportSettings',
  defaults: { format: 'png', dpi: 203, includeBackground: false },
  parseFailureMessage: 'Failed to parse saved export settings:',
};

export const FORMATS: readonly ExportFormat[] = ['png', 'pdf', 'json'];
export const DPIS: readonly ExportDpi[] = [203, 300, 600];

/** A stored record edited by hand may hold any text or number; those fall back to the defaults. */
export function usableExportSettings(settings: ExportSettings): ExportSettings {
  const { defaults } = EXPORT_SETTINGS;
  return {
    format: FORMATS.includes(settings.format) ? settings.format : defaults.format,
    dpi: DPIS.includes(settings.dpi) ? settings.dpi : defaults.dpi,
    includeBackground: settings.includeBackground === true,
  };
}

export const FILE_FILTERS: Record<ExportFormat, { name: string; extensions: string[] }> = {
  png: { name: 'PNG Image', extensions: ['png'] },
  pdf: { name: 'PDF Document', extensions: ['pdf'] },
  json: { name: 'JSON File', extensions: ['json'] },
};

// Characters that file systems (or the other platform's) refuse in a name; C0 and C1 controls too;
// and the bidirectional controls (marks, embeddings, overrides, isolates), which show a name in
// another order than it has: "\u202Egnp.exe" reads as "exe.png".
const UNSAFE = /[\\/:*?"<>|\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

/**
 * The design name as part of a file name: each character a file name may not hold, a dot at its
 * start (which would hide the file) and each dot or blank at its end become "_", and a lone
 * surrogate U+FFFD. An empty name stays empty.
 */
export function fileNameSafe(name: string): string {
  const replaced = name.toWellFormed().replace(UNSAFE, '_').replace(/^\./, '_');
  const trailing = /[. ]*$/.exec(replaced)?.[0].length ?? 0;
  return replaced.slice(0, replaced.length - trailing) + '_'.repeat(trailing);
}

/** The most bytes a file name may have (of UTF-8, on the usual file systems of Linux). */
export const MAX_FILE_NAME_BYTES = 255;

const utf8Length = (text: string) => new TextEncoder().encode(text).length;

/**
 * The start of `text` that fits in `room` bytes of UTF-8, cut between characters as the user sees
 * them (a letter and its marks, an emoji of several code points stay whole), or between code points
 * when the first such character alone is larger than the room.
 */
export function utf8Prefix(text: string, room: number): string {
  if (utf8Length(text) <= room) return text;
  const fitted = (pieces: Iterable<string>) => {
    let kept = '';
    let used = 0;
    for (const piece of pieces) {
      used += utf8Length(piece);
      if (used > room) break;
      kept += piece;
    }
    return kept;
  };
  // Taken one at a time, as far as they fit: a name may be long.
  function* graphemes() {
    for (const { segment } of new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(text)) yield segment;
  }
  return fitted(graphemes()) || fitted(text);
}

const twoDigits = (n: number) => String(n).padStart(2, '0');

/**
 * {name}-{dpi}dpi-{yyyy}-{mm}-{dd}.{format} with today's UTC date; "design" stands for an empty name.
 * The name is shortened until the whole fits `MAX_FILE_NAME_BYTES`: the save dialog cannot make a
 * file of a longer name.
 */
export function exportFileName(labelName: unknown, { format, dpi }: Pick<ExportSettings, 'format' | 'dpi'>, now: Date): string {
  const name = typeof labelName === 'string' && labelName !== '' ? fileNameSafe(labelName) : 'design';
  const date = `${String(now.getUTCFullYear()).padStart(4, '0')}-${twoDigits(now.getUTCMonth() + 1)}-${twoDigits(now.getUTCDate())}`;
  const tail = `-${dpi}dpi-${date}.${format}`;
  // Shortened, its end may be a dot or a blank again.
  return `${fileNameSafe(utf8Prefix(name, MAX_FILE_NAME_BYTES - utf8Length(tail)))}${tail}`;
}

/** Image pixels per design pixel: the design works at 96 per inch. */
export const pixelRatioFor = (dpi: number) => dpi / 96;

export interface PdfPage {
  /** Points (1/72 in). */
  width: number;
  height: number;
  orientation: 'landscape' | 'portrait';
}

/** One page exactly the label's size; landscape only when it is wider than high. */
export function pdfPage(labelInches: { width: number; height: number }): PdfPage {
  const width = labelInches.width * 72;
  const height = labelInches.height * 72;
  return { width, height, orientation: width > height ? 'landscape' : 'portrait' };
}

export function successMessage({ format, dpi }: Pick<ExportSettings, 'format' | 'dpi'>): string {
  const name = format.toUpperCase();
  return format === 'json'
    ? `Design successfully exported as ${name}!`
    : `Design successfully exported as ${name} (${dpi} DPI)!`;
}
