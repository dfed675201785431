// What the print dialog keeps and sends, apart from the drawing: its stored record, the choices it
// offers, the numbers typed into its fields and the request handed to the native side. No DOM here.

import type { ProtocolPrintPayload } from '../../bridge/commands';
import type { StoredSettingsRecord } from '../../model/storedSettings';

export interface PrintSettings {
  /** One of the names the printer list gave; "" for none chosen. */
  printerName: string;
  /** "windows_printing" (the system's print path) or a printer language: "TSPL", "ZPL", "EPL", "CPCL". */
  protocol: string;
  /** Resolution of the image and of the request, dots per inch. */
  dpi: number;
  /** Copies asked for, a whole number of at least 1. */
  copies: number;
  /** From the label's left and top edge, mm. */
  offsetX: number;
  offsetY: number;
  rotate90: boolean;
  /** Darkness: 7, 12 or 15 (another stored value is sent as it is). */
  printDepth: number;
}

export const PRINT_SETTINGS: StoredSettingsRecord<PrintSettings> = {
  key: 'printSettings',
  defaults: {
    printerName: '',
    protocol: 'windows_printing',
    dpi: 203,
    copies: 1,
    offsetX: 0,
    offsetY: 0,
    rotate90: false,
    printDepth: 12,
  },
  parseFailureMessage: 'Failed to parse saved print settings:',
};

export const SYSTEM_PRINTING = 'windows_printing';

/** The print paths in the order offered; the system's own path is named after the system the page runs on. */
export function protocolOptions(userAgent: string): { value: string; label: string }[] {
  return [
    { value: SYSTEM_PRINTING, label: userAgent.toLowerCase().includes('mac') ? 'macOS Printing' : 'Windows Printing (GDI)' },
    { value: 'TSPL', label: 'TSPL Protocol' },
    { value: 'ZPL', label: 'ZPL Protocol' },
    { value: 'EPL', label: 'EPL Protocol' },
    { value: 'CPCL', label: 'CPCL Protocol' },
  ];
}

export const PRINT_DEPTH_OPTIONS = [
  { value: '7', label: 'Low' },
  { value: '12', label: 'Medium' },
  { value: '15', label: 'High' },
] as const;

export const STANDARD_DPIS: readonly number[] = [203, 300, 600];

/** 203, 300 and 600, with the printer's own resolution among them when it reported one. */
export function dpiChoices(detectedDpi: number | null): number[] {
  const choices = [...STANDARD_DPIS];
  if (detectedDpi !== null && detectedDpi > 0 && !choices.includes(detectedDpi)) choices.push(detectedDpi);
  return choices.sort((a, b) => a - b);
}

/** What `get_printer_dpi` answered, as a resolution to lock to; none for null, 0, below 0 or anything else. */
export function detectedResolution(answer: unknown): number | null {
  return typeof answer === 'number' && Number.isFinite(answer) && answer > 0 ? answer : null;
}

const INT32_MAX = 2 ** 31 - 1;
const isInt32 = (n: number) => Number.isInteger(n) && Math.abs(n) <= INT32_MAX;

/**
 * Copies as the native side takes them: a whole number of at least 1 (empty text, 0, negatives and
 * text that is no number give 1; 1.5 gives 1). More than a 32-bit count stays as it is, so the
 * native side refuses it rather than the page printing some other number.
 */
export function wholeCopies(entered: string | number): number {
  const n = typeof entered === 'number' ? entered : entered.trim() === '' ? NaN : Number(entered);
  if (Number.isNaN(n) || n < 1) return 1;
  return Number.isFinite(n) ? Math.floor(n) : n;
}

/** A margin field's number; an empty field, or text that is no number, gives 0. */
export function offsetFromText(entered: string): number {
  const n = entered.trim() === '' ? 0 : Number(entered);
  return Number.isFinite(n) ? n : 0;
}

/**
 * The stored record made fit to send: a resolution or darkness that is no 32-bit whole number (a
 * record edited by hand) takes its default, since the native side would refuse the whole request for it.
 */
export function usablePrintSettings(settings: PrintSettings): PrintSettings {
  const { defaults } = PRINT_SETTINGS;
  return {
    ...settings,
    dpi: isInt32(settings.dpi) && settings.dpi > 0 ? settings.dpi : defaults.dpi,
    copies: wholeCopies(settings.copies),
    printDepth: isInt32(settings.printDepth) ? settings.printDepth : defaults.printDepth,
  };
}

/** Pixels of the print image: the label's design size at dpi / 96, fractions dropped (60 × 30 mm at 203 dpi: 479 × 239). */
export function printImageSize(canvasSizePixels: { width: number; height: number }, dpi: number): { width: number; height: number } {
  const ratio = dpi / 96;
  return {
    width: Math.floor(Math.max(1, canvasSizePixels.width) * ratio),
    height: Math.floor(Math.max(1, canvasSizePixels.height) * ratio),
  };
}

/** The request for `print_label_protocol`, keys in the order the native side documents them. */
export function printPayload(
  settings: PrintSettings,
  imageData: string,
  labelMm: { width: number; height: number },
): ProtocolPrintPayload {
  return {
    printerName: settings.printerName,
    imageData,
    width: labelMm.width,
    height: labelMm.height,
    offsetX: settings.offsetX,
    offsetY: settings.offsetY,
    copies: wholeCopies(settings.copies),
    dpi: settings.dpi,
    protocol: settings.protocol,
    rotate90: settings.rotate90,
    printDepth: settings.printDepth,
  };
}
