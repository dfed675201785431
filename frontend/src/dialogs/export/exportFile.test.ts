import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readStoredSettings } from '../../model/storedSettings';
import {
  EXPORT_SETTINGS,
  exportFileName,
  fileNameSafe,
  MAX_FILE_NAME_BYTES,
  pdfPage,
  successMessage,
  usableExportSettings,
} from './exportFile';

const JAN_31 = new Date(Date.UTC(2025, 0, 31, 12));

describe('proposed file name', () => {
  it.each([
    ['Box', 300, 'png', 'Box-300dpi-2025-01-31.png'],
    ['Box', 203, 'json', 'Box-203dpi-2025-01-31.json'],
    ['', 203, 'pdf', 'design-203dpi-2025-01-31.pdf'],
    [undefined, 600, 'png', 'design-600dpi-2025-01-31.png'],
    ['rectangle_60x30', 600, 'pdf', 'rectangle_60x30-600dpi-2025-01-31.pdf'],
  ] as const)('%s at %s dpi as %s: %s', (name, dpi, format, expected) => {
    expect(exportFileName(name, { format, dpi }, JAN_31)).toBe(expected);
  });

  it('takes the UTC date, which east of Greenwich is still yesterday just after local midnight', () => {
    // 00:30 on 1 February in UTC+2 is 22:30 on 31 January in UTC.
    expect(exportFileName('', { format: 'png', dpi: 203 }, new Date('2025-02-01T00:30:00+02:00'))).toBe('design-203dpi-2025-01-31.png');
  });

  it.each([
    ['every character a file name may not hold', 'a\\b/c:d*e?f"g<h>i|j', 'a_b_c_d_e_f_g_h_i_j'],
    ['control characters, C0, DEL and C1', 'tab\there\nnew\u0000\u007f\u0085', 'tab_here_new___'],
    ['dots and blanks at the end, each', 'Box. . ', 'Box____'],
    ['only dots', '..', '__'],
    ['dots and blanks elsewhere stay', ' Box v1.2 final', ' Box v1.2 final'],
    ['other characters stay as they are', 'Étiquette 标签 😀', 'Étiquette 标签 😀'],
    ['a dot at the start, which hides the file', '../../x', '_._.._x'],
    ['the bidirectional controls', 'a\u202Egnp.exe\u202C b\u2066c\u2069\u200E\u200F\u061C\u202A\u202B\u202D\u2067\u2068', `a_gnp.exe_ b_c${'_'.repeat(9)}`],
  ])('replaces %s with "_"', (_what, name, expected) => {
    expect(fileNameSafe(name)).toBe(expected);
  });

  it('takes a lone surrogate as U+FFFD', () => {
    expect(fileNameSafe('a\ud800b\udc00')).toBe('a\ufffdb\ufffd');
  });

  const bytes = (text: string) => new TextEncoder().encode(text).length;
  // The name, what the proposal keeps of it, and the proposal's length in bytes.
  it.each<[string, string, string, number]>([
    // "-600dpi-2025-01-31.json" takes 23 bytes: 232 are left for the name.
    ['10,000 letters', 'x'.repeat(10_000), 'x'.repeat(232), 255],
    ['a name that just fits', 'x'.repeat(232), 'x'.repeat(232), 255],
    ['letters of two bytes', 'é'.repeat(200), 'é'.repeat(116), 255],
    // A family emoji is 7 code points, 25 bytes: 9 fit, and the tenth is not cut up.
    ['characters of several code points', '👨‍👩‍👧‍👦'.repeat(20), '👨‍👩‍👧‍👦'.repeat(9), 248],
    // Pairs of 4 bytes: never half of one.
    ['characters outside the basic plane', `x${'😀'.repeat(100)}`, `x${'😀'.repeat(57)}`, 252],
    // A letter under 300 marks is one character larger than the room: cut between its code points.
    ['one character larger than the room', `a${'\u0301'.repeat(300)}`, `a${'\u0301'.repeat(115)}`, 254],
    // Cut at a blank, the name ends in one, which becomes "_" as at the end of any name.
    ['a cut before a blank', `${'x'.repeat(231)} tail`, `${'x'.repeat(231)}_`, 255],
  ])('shortens %s to fit 255 bytes with its resolution, date and extension', (_what, name, kept, length) => {
    const proposed = exportFileName(name, { format: 'json', dpi: 600 }, JAN_31);
    expect(proposed).toBe(`${kept}-600dpi-2025-01-31.json`);
    expect(bytes(proposed)).toBe(length);
    expect(bytes(proposed)).toBeLessThanOrEqual(MAX_FILE_NAME_BYTES);
    expect(proposed.isWellFormed()).toBe(true);
  });

  it('uses the safe name in the proposal', () => {
    expect(exportFileName('Lot 4/5: "A".', { format: 'png', dpi: 203 }, JAN_31)).toBe('Lot 4_5_ _A__-203dpi-2025-01-31.png');
  });
});

describe('PDF page', () => {
  it.each([
    ['60 × 30 mm', 60, 30, 170.079, 85.039, 'landscape'],
    ['30 × 60 mm', 30, 60, 85.039, 170.079, 'portrait'],
    ['a square', 50, 50, 141.732, 141.732, 'portrait'],
  ] as const)('gives %s one page of its size in points', (_name, wMm, hMm, wPt, hPt, orientation) => {
    const page = pdfPage({ width: wMm / 25.4, height: hMm / 25.4 });
    expect(page.width).toBeCloseTo(wPt, 3);
    expect(page.height).toBeCloseTo(hPt, 3);
    expect(page.orientation).toBe(orientation);
  });
});

describe('settings and messages', () => {
  beforeEach(() => {
    localStorage.clear();
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  const read = () => usableExportSettings(readStoredSettings(EXPORT_SETTINGS));

  it.each([
    ['nothing stored', null, { format: 'png', dpi: 203, includeBackground: false }],
    ['every choice stored', '{"format":"pdf","dpi":600,"includeBackground":true}', { format: 'pdf', dpi: 600, includeBackground: true }],
    ['text that does not parse', '{"format":', { format: 'png', dpi: 203, includeBackground: false }],
    ['choices the dialog does not offer', '{"format":"gif","dpi":72,"includeBackground":true}', { format: 'png', dpi: 203, includeBackground: true }],
  ])('reads %s', (_name, text, expected) => {
    if (text !== null) localStorage.setItem('exportSettings', text);
    expect(read()).toEqual(expected);
  });

  it.each([
    [{ format: 'png', dpi: 300 }, 'Design successfully exported as PNG (300 DPI)!'],
    [{ format: 'pdf', dpi: 203 }, 'Design successfully exported as PDF (203 DPI)!'],
    [{ format: 'json', dpi: 600 }, 'Design successfully exported as JSON!'],
  ] as const)('confirms %o', (settings, message) => {
    expect(successMessage(settings)).toBe(message);
  });
});
