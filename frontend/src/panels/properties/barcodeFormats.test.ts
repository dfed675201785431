import { afterEach, describe, expect, it, vi } from 'vitest';
import { barcodePicture } from '../../canvas/renderers/codePictures';
import { placeholderImage } from '../../canvas/renderers/geometry';
import { getShapeDefaults, type BarcodeShape } from '../../model/shapes';
import { BARCODE_FORMAT_OPTIONS, BARCODE_FORMAT_RULES, barcodeNotice } from './barcodeFormats';

afterEach(() => vi.restoreAllMocks());

describe('barcodeNotice', () => {
  it.each([
    ['EAN13', '123', 'Invalid EAN13'],
    ['EAN13', '1234567890127', 'Invalid EAN13'],
    ['EAN13', 'ABC-123456', 'Invalid EAN13'],
    ['CODE39', 'abc~', 'Invalid CODE39'],
    ['pharmacode', '2', 'Invalid Pharmacode'],
    ['codabar', 'ABC', 'Invalid Codabar'],
    ['ITF', '12345', 'Invalid ITF'],
    ['CODE128', '', 'Invalid CODE128'],
  ])('%s "%s" is refused: %s', (format, text, title) => {
    expect(barcodeNotice(text, format)?.title).toBe(title);
  });

  it.each([
    ['EAN13', '1234567890128'],
    ['EAN13', '123456789012'],
    ['CODE39', 'abc-123'],
    ['CODE128', 'any text 123'],
    ['pharmacode', 1234],
  ])('%s %s can be drawn: no notice', (format, text) => {
    expect(barcodeNotice(text, format)).toBeNull();
  });

  it('carries the format rule and example', () => {
    expect(barcodeNotice('123', 'EAN13')).toEqual({
      title: 'Invalid EAN13',
      rule: 'The format requires 12 or 13 digits. The 13th digit is a checksum.',
      example: '1234567890128',
    });
  });

  it('every example draws in its own format', () => {
    for (const [format, { example }] of Object.entries(BARCODE_FORMAT_RULES)) {
      expect(barcodeNotice(example, format), format).toBeNull();
    }
  });

  it('agrees with the canvas: a value it warns about draws as the placeholder, and one it accepts does not', () => {
    // JsBarcode measures the value line on a canvas, which the test page lacks.
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(
      () => ({ font: '', measureText: (text: string) => ({ width: text.length * 5 }) }) as never,
    );
    const base = { ...getShapeDefaults('barcode'), id: 'b', name: 'b', width: 110, height: 50 } as BarcodeShape;
    for (const [format, text] of [['EAN13', '123'], ['EAN13', '1234567890128'], ['CODE39', 'a~'], ['MSI', '12']] as const) {
      const shape = { ...base, format, text } as BarcodeShape;
      const placeholder = barcodePicture(shape) === placeholderImage(shape);
      expect(barcodeNotice(text, format) !== null, `${format} ${text}`).toBe(placeholder);
    }
  });

  it('an unknown format (from a loaded design) gets a notice without an example', () => {
    expect(barcodeNotice('123', 'QRCODE')).toEqual({
      title: 'Invalid QRCODE',
      rule: 'The format is not supported. Choose one from the list.',
      example: null,
    });
    expect(barcodeNotice('123', undefined)?.title).toBe('Invalid ');
  });
});

it('lists the thirteen formats with the first letter upper-cased', () => {
  expect(BARCODE_FORMAT_OPTIONS.map((o) => o.label)).toEqual([
    'CODE39', 'CODE93', 'CODE128', 'EAN13', 'EAN8', 'EAN5', 'EAN2', 'UPC', 'ITF14', 'ITF', 'MSI', 'Pharmacode', 'Codabar',
  ]);
});
