import { describe, expect, it } from 'vitest';
import { getShapeDefaults, type Shape, type ShapeType } from '../../model/shapes';
import { fontStyleControls, panelSelection, panelTitle, visibleSections, type SectionId } from './panelSelection';

let serial = 0;
function make(type: ShapeType, fields: Record<string, unknown> = {}): Shape {
  serial++;
  return { ...getShapeDefaults(type), id: `s${serial}`, name: `${type} ${serial}`, ...fields } as Shape;
}

function sections(...records: Shape[]): SectionId[] {
  return visibleSections(panelSelection(records)!);
}

describe('visibleSections', () => {
  it.each<[string, Shape[], SectionId[]]>([
    ['a line', [make('line')], ['basics', 'strokeStyle']],
    ['a geometry', [make('geometry')], ['basics', 'strokeStyle']],
    ['a circle', [make('circle')], ['basics', 'strokeStyle']],
    ['a rectangle', [make('rectangle')], ['basics', 'strokeStyle', 'cornerStyle']],
    ['a polygon', [make('polygon')], ['basics', 'strokeStyle', 'shapeGeneration']],
    ['a text', [make('text')], ['basics', 'fontStyle']],
    ['two texts', [make('text'), make('text')], ['basics', 'fontStyle']],
    ['a path text', [make('path-text')], ['basics', 'fontStyle', 'pathStyle']],
    ['a text and a path text', [make('text'), make('path-text')], ['basics', 'strokeStyle', 'fontStyle']],
    ['a text and a rectangle', [make('text'), make('rectangle')], ['basics', 'strokeStyle']],
    ['a barcode showing its value', [make('barcode')], ['basics', 'barcodeStyle', 'fontStyle']],
    ['a barcode without its value', [make('barcode', { displayValue: false })], ['basics', 'barcodeStyle']],
    ['a text and a barcode showing its value', [make('text'), make('barcode')], ['basics', 'fontStyle']],
    ['a text and a barcode without its value', [make('text'), make('barcode', { displayValue: false })], ['basics']],
    ['a QR code', [make('qrcode')], ['basics', 'qrCodeStyle']],
    ['an image', [make('image')], ['basics', 'imageStyle']],
    ['two images', [make('image'), make('image')], ['basics']],
    ['an image and a rectangle', [make('image'), make('rectangle')], ['basics']],
    ['a rectangle and a circle', [make('rectangle'), make('circle')], ['basics', 'strokeStyle']],
  ])('%s', (_case, records, expected) => {
    expect(sections(...records)).toEqual(expected);
  });

  it('takes a missing displayValue (an older record) as shown', () => {
    const barcode = make('barcode');
    delete (barcode as Partial<Shape & { displayValue: boolean }>).displayValue;
    expect(sections(barcode)).toContain('fontStyle');
  });
});

describe('panelSelection', () => {
  it('is nothing without a selection', () => {
    expect(panelSelection([])).toBeNull();
  });

  it('one shape: its own record, with its kind defaults under a field an older record lacks', () => {
    const rect = make('rectangle', { x: 100, y: 50, width: 40, height: 20, rotation: 90 });
    delete (rect as Partial<Shape & { cornerRadius: number }>).cornerRadius;
    const s = panelSelection([rect])!;
    expect(s.kind).toBe('rectangle');
    expect(s.representative).toMatchObject({ x: 100, y: 50, width: 40, height: 20, rotation: 90, cornerRadius: 0 });
    // The box of the rotated outline.
    expect(s.bounds).toMatchObject({ left: 90, top: 30, width: 20, height: 40 });
    expect(s.representative).not.toBe(rect);
  });

  it('several shapes: the lowest one with the box for position and size and no rotation', () => {
    const a = make('rectangle', { x: 20, y: 20, width: 20, height: 10, rotation: 30, opacity: 0.4 });
    const b = make('circle', { x: 70, y: 40, width: 40, height: 20, opacity: 1 });
    const s = panelSelection([a, b])!;
    expect(s.kind).toBeNull();
    expect(s.representative.type).toBe('rectangle');
    expect(s.representative.rotation).toBe(0);
    expect(s.representative.opacity).toBe(0.4);
    expect(s.representative.width).toBeCloseTo(s.bounds.width);
    expect(s.representative.x).toBeCloseTo(s.bounds.left + s.bounds.width / 2);
    expect(s.representative.y).toBeCloseTo(s.bounds.top + s.bounds.height / 2);
  });

  it('has an outline width only when every shape has one', () => {
    expect(panelSelection([make('rectangle'), make('line')])!.representative.hasStrokeWidth).toBe(true);
    expect(panelSelection([make('rectangle'), make('image')])!.representative.hasStrokeWidth).toBe(false);
  });
});

describe('panelTitle', () => {
  it.each<[string, 'properties' | 'layers', Shape[], string]>([
    ['nothing selected', 'properties', [], 'Properties'],
    ['one shape', 'properties', [make('text', { name: 'Price' })], 'Price'],
    ['one shape without a name', 'properties', [make('text', { name: '' })], 'Properties'],
    ['two shapes', 'properties', [make('text'), make('line')], '2 Objects'],
    ['three shapes', 'properties', [make('text'), make('line'), make('line')], '3 Objects'],
    ['the layers list', 'layers', [make('text')], 'Layers'],
  ])('%s', (_case, panel, records, title) => {
    expect(panelTitle(panel, records)).toBe(title);
  });
});

describe('fontStyleControls', () => {
  it.each<[string, Shape[], ReturnType<typeof fontStyleControls>]>([
    ['texts', [make('text'), make('text')], { familyAndSize: false, decoration: true, textLayout: true, bottomCenter: false, block: true }],
    ['path texts', [make('path-text')], { familyAndSize: false, decoration: false, textLayout: true, bottomCenter: true, block: false }],
    ['a text and a path text', [make('text'), make('path-text')], { familyAndSize: false, decoration: false, textLayout: true, bottomCenter: false, block: false }],
    ['barcodes', [make('barcode')], { familyAndSize: true, decoration: false, textLayout: false, bottomCenter: false, block: false }],
    ['a text and a barcode: bold and italic only', [make('text'), make('barcode')], { familyAndSize: false, decoration: false, textLayout: false, bottomCenter: false, block: false }],
  ])('%s', (_case, records, expected) => {
    expect(fontStyleControls(records)).toEqual(expected);
  });
});
