// One typed function per native command the page calls. Each resolves with the command's answer and
// rejects with its error text as a plain string (see `invoke`), so callers can tell the label store's
// own texts ("Label not found") from errors of the page.

import { invoke } from './index';

// ---- label store ---------------------------------------------------------------------------------

/** A new row; every field is required. Sizes and margin in mm; `thumbnail_base64` a PNG data URL or "". */
export interface SaveLabelArgs {
  name: string;
  description: string;
  /** Exactly 10 ASCII characters, not yet stored. */
  key: string;
  width: number;
  height: number;
  shape_type: string;
  margin: number;
  json: string;
  thumbnail_base64: string;
}

/** The fields of a row that an update replaces; the key and creation time stay. */
export interface UpdateLabelArgs extends Omit<SaveLabelArgs, 'key'> {
  id: number;
}

export interface ListLabelsArgs {
  /** Matched in name and description; null or blank for every row. */
  keyword: string | null;
  offset: number;
  limit: number;
}

/** One row of a page as the store sends it: [id, name, description, key, width, height, thumbnail_base64, created_at]. */
export type LabelListRow = [number, string, string, string, number, number, string, string];

/** A page of rows, newest created first, and the number of rows matching the filter. */
export type LabelPage = [rows: LabelListRow[], total: number];

/** One full row (members in this order: id, the fields of `SaveLabelArgs`, created_at, updated_at). */
export interface StoredLabel extends SaveLabelArgs {
  id: number;
  created_at: string;
  updated_at: string;
}

/** A row's design as `get_label` answers it: [name, description, key, width, height, json]. */
export type LabelDesignRow = [string, string, string, number, number, string];

/** The store's answer when no row has the key or id asked for. */
export const LABEL_NOT_FOUND = 'Label not found';

/** Inserts a row; resolves with its id. */
export function saveLabel(args: SaveLabelArgs): Promise<number> {
  return invoke<number>('save_label', { args: { ...args } });
}

/** Updates the row of `args.id`; resolves also when no row has that id (nothing is then stored). */
export function updateLabel(args: UpdateLabelArgs): Promise<null> {
  return invoke<null>('update_label', { args: { ...args } });
}

export function listLabels(args: ListLabelsArgs): Promise<LabelPage> {
  return invoke<LabelPage>('list_labels', { args: { ...args } });
}

/** Rejects with `LABEL_NOT_FOUND` when no row has the id. */
export function getLabel(id: number): Promise<LabelDesignRow> {
  return invoke<LabelDesignRow>('get_label', { id });
}

/** Rejects with `LABEL_NOT_FOUND` when no row has the key. */
export function getLabelByKey(key: string): Promise<StoredLabel> {
  return invoke<StoredLabel>('get_label_by_key', { key });
}

/** Resolves also when no row had the id. */
export function deleteLabel(id: number): Promise<null> {
  return invoke<null>('delete_label', { id });
}

// ---- printers and printing -----------------------------------------------------------------------

/** The installed printers' names, in the system's order; rejects with "WMI Error: …" when none can be listed. */
export function listPrinters(): Promise<string[]> {
  return invoke<string[]>('list_printers');
}

/** The printer's own resolution in dots per inch, or null when it reports none; never rejects for an unknown printer. */
export function getPrinterDpi(printerName: string): Promise<number | null> {
  return invoke<number | null>('get_printer_dpi', { printerName });
}

/** One print request: the label image and how to print it. Sizes and offsets in mm. */
export interface ProtocolPrintPayload {
  printerName: string;
  /** A PNG data URL of the label at `dpi`. */
  imageData: string;
  width: number;
  height: number;
  offsetX: number;
  offsetY: number;
  /** A whole number; below 1 prints one copy. */
  copies: number;
  dpi: number;
  /** "windows_printing" for the system's print path, or "ZPL", "TSPL", "EPL", "CPCL". */
  protocol: string;
  rotate90: boolean;
  printDepth: number;
}

/** Resolves once every copy is with the print system; rejects with the first failure's text. */
export function printLabelProtocol(payload: ProtocolPrintPayload): Promise<null> {
  return invoke<null>('print_label_protocol', { payload: { ...payload } });
}

// ---- shell -----------------------------------------------------------------------------------------

/** Opens the address in the user's default web browser; rejects with the opener's error text. */
export function openUrlInBrowser(url: string): Promise<null> {
  return invoke<null>('open_url_in_browser', { url });
}

/** Reports a start-up task as done to the host; "frontend": the page has drawn. */
export function setComplete(task: 'frontend'): Promise<null> {
  return invoke<null>('set_complete', { task });
}

/** The family names of the installed fonts, as the host answers (checked by the caller). */
export function listSystemFonts(): Promise<unknown> {
  return invoke<unknown>('list_system_fonts');
}
