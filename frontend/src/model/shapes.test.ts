import { describe, expect, it } from 'vitest';
import { clearTestLabelAfterEach, setTestLabel } from './testLabel';
import {
  coerceShapeField,
  defaultShapeSize,
  getShapeDefaults,
  getShapeTypeName,
  nextShapeName,
  usableImageSource,
} from './shapes';
import { pngDataUrl } from './testPictures';

const setLabel = setTestLabel;
clearTestLabelAfterEach();

describe('defaultShapeSize', () => {
  it.each([
    // label, what, (f, step, min), size
    [60, 30, 'text width', [1.1, 5, 70], 125],
    [60, 30, 'text height', [0.15, 2, 10], 18],
    [60, 30, 'text font size', [0.1, 2, 10], 12],
    [60, 30, 'barcode width', [0.7, 5, 50], 80],
    [60, 30, 'barcode height', [0.35, 5, 20], 40],
    [60, 30, 'QR code side', [0.5, 5, 35], 55],
    [20, 20, 'text width', [1.1, 5, 70], 85],
    [20, 20, 'text height', [0.15, 2, 10], 12],
    [10, 10, 'text width', [1.1, 5, 70], 70],
    [10, 10, 'text height', [0.15, 2, 10], 10],
    [10, 10, 'text font size', [0.1, 2, 10], 10],
    [60, 30, 'line height', [0, 5, 30], 1],
    [200, 200, 'line height', [0, 5, 30], 1],
  ] as const)('%i x %i mm, %s', (w, h, _what, [f, step, min], size) => {
    setLabel(w, h);
    expect(defaultShapeSize(f, step, min)).toBe(size);
  });
});

describe('nextShapeName', () => {
  it.each([
    ['no shapes', 'text', [], 'Text 1'],
    ['a gap', 'text', ['Text 1', 'Text 3'], 'Text 2'],
    ['names compared exactly', 'text', ['text 1', 'Text 1 '], 'Text 1'],
    ['other kinds do not count', 'qrcode', ['Text 1', 'QR Code 1'], 'QR Code 2'],
    ['unknown kind', 'star', ['Object 1'], 'Object 2'],
  ])('%s', (_case, type, names, expected) => {
    expect(nextShapeName(type, names.map((name) => ({ name })))).toBe(expected);
  });
});

describe('getShapeTypeName', () => {
  it.each([
    ['qrcode', false, 'QR Code'],
    ['path-text', true, 'Path Texts'],
    ['geometry', true, 'Geometries'],
    ['', true, 'Objects'],
    ['Text', false, 'Object'],
  ] as const)('%s (plural %s) is %s', (type, plural, name) => {
    expect(getShapeTypeName(type, plural)).toBe(name);
  });
});

describe('getShapeDefaults', () => {
  it('orders fields base, font, kind, own', () => {
    expect(Object.keys(getShapeDefaults('barcode'))).toEqual([
      'x', 'y', 'width', 'height', 'rotation', 'opacity', 'fill', 'stroke', 'strokeWidth', 'hasStrokeDash',
      'strokeDash', 'visible', 'locked', 'fontSize', 'fontFamily', 'bold', 'italic', 'underline', 'strikethrough',
      'textTransform', 'type', 'hasFill', 'hasStrokeWidth', 'text', 'format', 'flat', 'displayValue', 'textMargin',
      'textAlign',
    ]);
  });

  it.each([
    ['text', { fill: '#000000', stroke: '#ffffff', strokeWidth: 0, fontSize: 12, hasFill: true, hasStrokeWidth: true }],
    ['barcode', { strokeWidth: 0, fontSize: 9, hasStrokeWidth: false }],
    ['line', { hasFill: false, hasStrokeWidth: true, lineCap: 'square', strokeWidth: 1 }],
    ['image', { strokeWidth: 0, src: '', cropRight: 100 }],
  ] as const)('%s changes its own defaults', (type, expected) => {
    expect(getShapeDefaults(type)).toMatchObject(expected);
  });

  it('gives only the base record for an unknown kind', () => {
    const defaults = getShapeDefaults('star');
    expect(defaults).not.toHaveProperty('fontSize');
    expect(defaults).not.toHaveProperty('hasFill');
    expect(defaults).not.toHaveProperty('type');
    expect(defaults).toMatchObject({ width: 50, height: 50, fill: 'transparent' });
  });

  it('cannot be changed through a shared list', () => {
    expect(() => (getShapeDefaults('rectangle').strokeDash as number[]).push(1)).toThrow();
  });
});

describe('coerceShapeField', () => {
  it.each([
    ['rectangle', 'width', 'abc', undefined],
    ['rectangle', 'width', 1, { value: 2.01 }],
    ['rectangle', 'width', ' 120 ', { value: 120 }],
    ['rectangle', 'width', '', { value: 2.01 }],
    ['rectangle', 'x', '', { value: 0 }],
    ['rectangle', 'x', Infinity, undefined],
    ['rectangle', 'x', '0x10', undefined],
    ['rectangle', 'x', null, undefined],
    ['line', 'height', 40, undefined],
    ['text', 'fontSize', '14', { value: 14 }],
    ['text', 'text', 14, { value: 14 }],
    ['text', 'custom', 'kept', { value: 'kept' }],
  ])('%s.%s = %j', (type, field, value, expected) => {
    expect(coerceShapeField(type, field, value)).toEqual(expected);
  });
});

describe('usableImageSource', () => {
  const png = pngDataUrl(566, 283);
  const upper = png.replace('data:', 'DATA:');
  it.each([
    [png, png],
    [upper, upper],
    // The web view would decode it whole, or its size is unknown.
    [pngDataUrl(10_000, 10_000), ''],
    ['data:image/png;base64,AAAA', ''],
    ['https://example.com/a.png', ''],
    ['  //example.com/a.png', ''],
    ['', ''],
    [undefined, ''],
    [42, ''],
  ])('%j gives %j', (src, expected) => {
    expect(usableImageSource({ src })).toBe(expected);
  });
});
