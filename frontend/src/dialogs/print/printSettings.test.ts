import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_PIXELS_PER_MM } from '../../model/labelSettings';
import { readStoredSettings } from '../../model/storedSettings';
import {
  PRINT_SETTINGS,
  detectedResolution,
  dpiChoices,
  offsetFromText,
  printImageSize,
  printPayload,
  protocolOptions,
  usablePrintSettings,
  wholeCopies,
  type PrintSettings,
} from './printSettings';

const D = PRINT_SETTINGS.defaults;
const stored = () => usablePrintSettings(readStoredSettings(PRINT_SETTINGS));

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('stored print settings', () => {
  it('defaults to no printer, the system path at 203 dpi, one copy, no offsets or turn, medium darkness', () => {
    expect(stored()).toEqual({
      printerName: '', protocol: 'windows_printing', dpi: 203, copies: 1, offsetX: 0, offsetY: 0, rotate90: false, printDepth: 12,
    });
    // The record's keys in the order the record is written.
    expect(Object.keys(D)).toEqual(['printerName', 'protocol', 'dpi', 'copies', 'offsetX', 'offsetY', 'rotate90', 'printDepth']);
  });

  it.each<[string, object, Partial<PrintSettings>]>([
    ['every value stored', { printerName: 'Zebra', protocol: 'ZPL', dpi: 300, copies: 3, offsetX: -1.5, offsetY: 2, rotate90: true, printDepth: 15 },
      { printerName: 'Zebra', protocol: 'ZPL', dpi: 300, copies: 3, offsetX: -1.5, offsetY: 2, rotate90: true, printDepth: 15 }],
    ['false-like values take their defaults', { printerName: '', protocol: '', dpi: 0, copies: 0, rotate90: false, printDepth: null }, {}],
    ['a detected resolution outside the list stays', { dpi: 406 }, { dpi: 406 }],
    ['a darkness outside the list is kept to be sent as stored', { printDepth: 10 }, { printDepth: 10 }],
    ['a protocol the dialog does not offer is kept', { protocol: 'pdf' }, { protocol: 'pdf' }],
    // What the native side reads as 32-bit whole numbers: anything else would refuse the whole request.
    ['a fractional resolution takes the default', { dpi: 203.5 }, {}],
    ['a negative resolution takes the default', { dpi: -300 }, {}],
    ['a resolution past 32 bits takes the default', { dpi: 2 ** 31 }, {}],
    ['a fractional darkness takes the default', { printDepth: 12.5 }, {}],
    ['fractional copies are cut to whole ones', { copies: 2.7 }, { copies: 2 }],
    ['negative copies print one', { copies: -3 }, { copies: 1 }],
  ])('%s', (_name, record, expected) => {
    localStorage.setItem('printSettings', JSON.stringify(record));
    expect(stored()).toEqual({ ...D, ...expected });
  });

  it('gives the defaults with a console line for a record that does not parse', () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    localStorage.setItem('printSettings', '{"dpi":300');
    expect(stored()).toEqual(D);
    expect(consoleError).toHaveBeenCalledWith('Failed to parse saved print settings:', expect.any(SyntaxError));
  });
});

describe('resolution choices', () => {
  it.each<[number | null, number[]]>([
    [null, [203, 300, 600]],
    [300, [203, 300, 600]],
    [406, [203, 300, 406, 600]],
    [150, [150, 203, 300, 600]],
    [1200, [203, 300, 600, 1200]],
  ])('with %s detected: %j', (detected, choices) => {
    expect(dpiChoices(detected)).toEqual(choices);
  });

  it.each<[unknown, number | null]>([
    [406, 406],
    [203, 203],
    [null, null],
    [0, null],
    [-96, null],
    ['300', null],
    [Number.NaN, null],
  ])('the printer answering %j locks to %j', (answer, locked) => {
    expect(detectedResolution(answer)).toBe(locked);
  });
});

describe('copies', () => {
  it.each<[string | number, number]>([
    ['3', 3],
    ['1', 1],
    ['', 1],
    ['  ', 1],
    ['0', 1],
    ['-2', 1],
    ['0.5', 1],
    // A fraction is cut to a whole number: the native side refuses any copies that are not one.
    ['1.5', 1],
    ['2.99', 2],
    ['1e2', 100],
    ['abc', 1],
    [7.5, 7],
  ])('%j gives %j', (entered, copies) => {
    expect(wholeCopies(entered)).toBe(copies);
  });

  it('are sent whole even when the settings hold a fraction', () => {
    const payload = printPayload({ ...D, printerName: 'P', copies: 1.5 }, 'data:image/png;base64,AA==', { width: 60, height: 30 });
    expect(payload.copies).toBe(1);
    expect(Number.isInteger(payload.copies)).toBe(true);
  });
});

describe('margins', () => {
  it.each<[string, number]>([
    ['1.5', 1.5],
    ['-2', -2],
    ['', 0],
    ['-', 0],
  ])('%j gives %j', (entered, offset) => {
    expect(offsetFromText(entered)).toBe(offset);
  });
});

describe('print payload', () => {
  const IMAGE = 'data:image/png;base64,iVBORw0KGgo=';

  it.each(['windows_printing', 'ZPL', 'TSPL', 'EPL', 'CPCL'])('for %s carries every setting under its key, in order', (protocol) => {
    const settings: PrintSettings = {
      printerName: 'Shelf Labels', protocol, dpi: 203, copies: 2, offsetX: -0.5, offsetY: 1.25, rotate90: true, printDepth: 7,
    };
    const payload = printPayload(settings, IMAGE, { width: 60, height: 30 });
    expect(Object.keys(payload)).toEqual([
      'printerName', 'imageData', 'width', 'height', 'offsetX', 'offsetY', 'copies', 'dpi', 'protocol', 'rotate90', 'printDepth',
    ]);
    expect(payload).toEqual({
      printerName: 'Shelf Labels', imageData: IMAGE, width: 60, height: 30, offsetX: -0.5, offsetY: 1.25, copies: 2, dpi: 203,
      protocol, rotate90: true, printDepth: 7,
    });
  });

  it('sends the printer name as the list gave it, blanks included', () => {
    expect(printPayload({ ...D, printerName: ' Office ' }, IMAGE, { width: 60, height: 30 }).printerName).toBe(' Office ');
  });
});

describe('print image size', () => {
  it.each<[number, number, number, [number, number]]>([
    [60, 30, 203, [479, 239]],
    [60, 30, 300, [708, 354]],
    [60, 30, 600, [1417, 708]],
    [100, 150, 203, [799, 1198]],
    [60, 30, 406, [959, 479]],
  ])('%d × %d mm at %d dpi is %j pixels', (widthMm, heightMm, dpi, size) => {
    const canvas = { width: widthMm * DEFAULT_PIXELS_PER_MM, height: heightMm * DEFAULT_PIXELS_PER_MM };
    const { width, height } = printImageSize(canvas, dpi);
    expect([width, height]).toEqual(size);
  });
});

describe('print paths', () => {
  it.each([
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'Windows Printing (GDI)'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) Edg/120', 'Windows Printing (GDI)'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)', 'macOS Printing'],
  ])('under %s the system path reads %s', (userAgent, label) => {
    const options = protocolOptions(userAgent);
    expect(options.map((o) => o.value)).toEqual(['windows_printing', 'TSPL', 'ZPL', 'EPL', 'CPCL']);
    expect(options[0].label).toBe(label);
  });
});
