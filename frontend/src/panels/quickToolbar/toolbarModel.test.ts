import { describe, expect, it } from 'vitest';
import { getShapeDefaults, type Shape, type ShapeType } from '../../model/shapes';
import { fontSizeFromText, fontSizePresets, strokeWidthShown, toolbarGroups, type ToolbarGroups } from './toolbarModel';

let serial = 0;
const make = (type: ShapeType, fields: Record<string, unknown> = {}) =>
  ({ ...getShapeDefaults(type), id: `s${++serial}`, name: type, ...fields }) as Shape;

const none = { fill: false, removeFill: false, outline: false, strokeWidth: false, font: false, value: null };

describe('toolbarGroups', () => {
  it.each<[string, Shape[], ToolbarGroups]>([
    ['one line', [make('line')], { ...none, badge: 'Line', outline: true, strokeWidth: true }],
    ['texts', [make('text'), make('text')], { ...none, badge: 'Texts', fill: true, removeFill: true, font: true }],
    ['a text and a barcode', [make('text'), make('barcode')], { ...none, badge: 'Objects', fill: true, removeFill: true, font: true }],
    [
      'two barcodes',
      [make('barcode'), make('barcode')],
      { ...none, badge: 'Barcodes', fill: true, outline: true, value: { placeholder: 'Barcode Value', invalid: false } },
    ],
    [
      'a barcode and a QR code',
      [make('barcode'), make('qrcode')],
      { ...none, badge: 'Objects', fill: true, outline: true, value: { placeholder: 'Value', invalid: false } },
    ],
    [
      'a QR code',
      [make('qrcode')],
      { ...none, badge: 'QR Code', fill: true, outline: true, value: { placeholder: 'QR Code Value', invalid: false } },
    ],
    ['a rectangle with a fill', [make('rectangle', { fill: '#ff0000' })], { ...none, badge: 'Rectangle', fill: true, removeFill: true, outline: true, strokeWidth: true }],
    ['an image', [make('image')], { ...none, badge: 'Image', fill: true, outline: true }],
    // Fill as soon as one shape has one; the shown fill is the lowest shape's.
    ['a line under a rectangle', [make('line'), make('rectangle')], { ...none, badge: 'Objects', fill: true, removeFill: false, outline: true, strokeWidth: true }],
    ['a path text and a line', [make('path-text'), make('line')], { ...none, badge: 'Objects', fill: true, removeFill: true }],
  ])('%s', (_case, records, expected) => {
    expect(toolbarGroups(records)).toEqual(expected);
  });

  it.each([
    ['an EAN13 that is not a valid number', [make('barcode', { format: 'EAN13', text: '1234567890127' })], true],
    ['a valid EAN13', [make('barcode', { format: 'EAN13', text: '1234567890128' })], false],
    ['an empty QR code value', [make('qrcode', { text: '' })], true],
    ['an empty barcode value', [make('barcode', { text: '' })], true],
    // The format check applies to an all-barcode selection only.
    ['a bad EAN13 under a QR code', [make('barcode', { format: 'EAN13', text: '12' }), make('qrcode')], false],
  ])('the value field is tinted for %s: %s', (_case, records, invalid) => {
    expect(toolbarGroups(records).value?.invalid).toBe(invalid);
  });
});

describe('fontSizeFromText', () => {
  it.each([
    ['13', 13],
    ['9', 9],
    ['120', 120],
    ['0', null],
    ['012', null],
    ['1.5', null],
    ['', null],
    [' 12', null],
    ['-3', null],
    ['1e2', null],
  ])('"%s" gives %s', (text, size) => {
    expect(fontSizeFromText(text)).toBe(size);
  });

  it('the list offers 6 to 48 in order', () => {
    expect(fontSizePresets).toEqual([6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 48]);
  });
});

it.each([
  [1, 1],
  [1.25, 1.3],
  [0.04, 0],
  [19.96, 20],
])('stroke width %f shows as %f', (width, shown) => {
  expect(strokeWidthShown(width)).toBe(shown);
});

it('a record from an older file without its capability flags counts with its kind defaults', () => {
  const image = make('image');
  delete (image as Partial<Shape>).hasFill;
  delete (image as Partial<Shape>).hasStrokeWidth;
  expect(toolbarGroups([image])).toMatchObject({ fill: true, strokeWidth: false });
});
