import { describe, expect, it } from 'vitest';
import { barcodeModules } from './barcodeEncoding';

describe('what a symbology encodes', () => {
  it.each([
    ['CODE128', 'any ASCII: ~!{}', true],
    ['CODE39', 'ABC-123456', true],
    ['CODE39', 'ABC@1', false],
    ['EAN13', '123456789012', true],
    ['EAN13', '1234567890123', false],
    ['EAN8', '9638507', true],
    ['UPC', '12345678901', true],
    ['ITF14', '1234567890123', true],
    ['ITF', '123', false],
    ['MSI', '1234', true],
    ['pharmacode', '2', false],
    ['codabar', '1234-5678', true],
    ['EAN5', '12345', true],
    ['EAN2', '12', true],
    ['CODE93', 'TEST93', true],
    ['QR', '1', false],
    ['constructor', '1', false],
  ])('%s takes %j: %s', (format, text, encodable) => {
    expect(barcodeModules(text, format) !== null).toBe(encodable);
  });

  it('encodes a lower-case CODE39 value as its upper case', () => {
    expect(barcodeModules('abc-123456', 'CODE39')).toBe(barcodeModules('ABC-123456', 'CODE39'));
  });
});
