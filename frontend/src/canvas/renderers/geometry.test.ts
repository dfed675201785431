import { describe, expect, it } from 'vitest';
import { getShapeDefaults, type ShapeOf, type ShapeType } from '../../model/shapes';
import { selectionBounds } from '../selectionBounds';
import {
  circleAttrs,
  geometryAttrs,
  imageAttrs,
  imageTint,
  lineAttrs,
  parseHexColor,
  placeholderImage,
  polygonAttrs,
  rectangleAttrs,
  tintPixelRatio,
} from './geometry';

function shape<T extends ShapeType>(type: T, fields: Partial<ShapeOf<T>> = {}): ShapeOf<T> {
  return { ...getShapeDefaults(type), id: 's', name: 's', ...fields } as unknown as ShapeOf<T>;
}

describe('drawn boxes of the outlined kinds', () => {
  it('draws a 100 × 50 rectangle with stroke 10 as 90 × 40 offset by (45, 20)', () => {
    expect(rectangleAttrs(shape('rectangle', { width: 100, height: 50, strokeWidth: 10 }))).toMatchObject({
      width: 90, height: 40, offsetX: 45, offsetY: 20, strokeWidth: 10, hitStrokeWidth: 10,
    });
  });

  it.each([
    [50, 20],
    [15, 15],
    [-3, 0],
  ])('caps a corner radius of %s on a 90 × 40 box at %s', (cornerRadius, expected) => {
    const attrs = rectangleAttrs(shape('rectangle', { width: 100, height: 50, strokeWidth: 10, cornerRadius }));
    expect(attrs.cornerRadius).toBe(expected);
  });

  // Below the smaller side the outline is stroked about the drawn box; from it on, the outline covers the
  // shape: the geometry over the whole box in the outline's colour, the record untouched.
  const covered = { fill: '#ff0000', stroke: '#ff0000', strokeWidth: 0, dash: undefined };
  it.each([
    [20, 20, 10, { width: 10, height: 10, offsetX: 5, strokeWidth: 10, fill: 'transparent', dash: [5, 5] }],
    [20, 20, 19, { width: 1, height: 1, offsetX: 0.5, strokeWidth: 19 }],
    [20, 20, 20, { width: 20, height: 20, offsetX: 10, offsetY: 10, ...covered }],
    [60, 40, 39, { width: 21, height: 1, strokeWidth: 39 }],
    [60, 40, 40, { width: 60, height: 40, offsetX: 30, offsetY: 20, ...covered }],
    [60, 40, 80, { width: 60, height: 40, ...covered }],
    [60, 40, 1e9, { width: 60, height: 40, ...covered }],
    [4, 30, 6, { width: 4, height: 30, ...covered }],
  ])('draws a %s × %s rectangle with an outline of %s', (width, height, strokeWidth, expected) => {
    const record = shape('rectangle', { width, height, strokeWidth, stroke: '#ff0000', hasStrokeDash: true, strokeDash: [5, 5] });
    expect(rectangleAttrs(record)).toMatchObject(expected);
    expect(record).toMatchObject({ width, height, strokeWidth, fill: 'transparent' });
  });

  it.each([
    [10, { radiusX: 25, radiusY: 15, strokeWidth: 10 }],
    [39, { radiusX: 10.5, radiusY: 0.5, strokeWidth: 39 }],
    [40, { radiusX: 30, radiusY: 20, ...covered }],
    [1e9, { radiusX: 30, radiusY: 20, ...covered }],
  ])('draws a 60 × 40 circle with an outline of %s', (strokeWidth, expected) => {
    expect(circleAttrs(shape('circle', { width: 60, height: 40, strokeWidth, stroke: '#ff0000' }))).toMatchObject(expected);
  });

  it.each([
    ['a polygon', shape('polygon', { width: 60, height: 40, strokeWidth: 40, stroke: '#ff0000', sides: 4 }), [30, 0, 60, 20, 30, 40, 0, 20]],
    ['a geometry', shape('geometry', { width: 60, height: 40, strokeWidth: 1e9, stroke: '#ff0000', points: [0, 0, 40, 0, 40, 40, 0, 40] }), [0, 0, 60, 0, 60, 40, 0, 40]],
  ])('spreads the corners of %s covered by its outline over the whole box', (_name, record, corners) => {
    const attrs = record.type === 'polygon' ? polygonAttrs(record) : geometryAttrs(record);
    expect(attrs).toMatchObject({ closed: true, offsetX: 30, offsetY: 20, ...covered });
    attrs.points.forEach((v, i) => expect(v).toBeCloseTo(corners[i], 9));
  });

  it.each([
    [10, 39, 0.5],
    [0, 40, 0],
    [10, 40, 20],
    [3, 1e9, 20],
  ])('rounds a 60 × 40 rectangle of corner radius %s with an outline of %s at %s, as the outline just below the side', (cornerRadius, strokeWidth, expected) => {
    expect(rectangleAttrs(shape('rectangle', { width: 60, height: 40, strokeWidth, cornerRadius })).cornerRadius).toBe(expected);
  });

  it('keeps a line of any width along its box, and a box of no size without an outline as it is', () => {
    expect(lineAttrs(shape('line', { width: 20, height: 20, strokeWidth: 40 }))).toMatchObject({ points: [0, 0, 0, 0], strokeWidth: 40 });
    expect(rectangleAttrs(shape('rectangle', { width: 20, height: 0, strokeWidth: 0 }))).toMatchObject({ width: 20, height: 0, fill: 'transparent' });
  });

  it('fills the drawn box with an ellipse centred on the position', () => {
    const attrs = circleAttrs(shape('circle', { width: 60, height: 30, strokeWidth: 2 }));
    expect(attrs).toMatchObject({ radiusX: 29, radiusY: 14 });
    expect(attrs).not.toHaveProperty('offsetX');
  });

  it('runs a line along its width about the centre, with an optional head in its colour', () => {
    const line = lineAttrs(shape('line', { width: 100, strokeWidth: 4, stroke: '#123456' }));
    expect(line).toMatchObject({ points: [0, 0, 96, 0], offsetX: 48, offsetY: 0, fill: '#123456', pointerLength: 0, pointerWidth: 0 });
    const arrow = lineAttrs(shape('line', { width: 100, strokeWidth: 4, hasArrow: true, arrowSize: 5 }));
    expect(arrow).toMatchObject({ pointerAtEnding: true, pointerAtBeginning: false, pointerLength: 5, pointerWidth: 4 });
  });

  it.each([
    ['a locked shape', { locked: true }, false, false],
    ['the label background', {}, true, false],
    ['a free shape', {}, false, true],
  ])('makes %s draggable: %s', (_name, fields, isBackground, draggable) => {
    expect(rectangleAttrs(shape('rectangle', fields), isBackground).draggable).toBe(draggable);
    expect(circleAttrs(shape('circle', fields), isBackground).draggable).toBe(draggable);
  });

  it('dashes the outline only when asked', () => {
    expect(rectangleAttrs(shape('rectangle', { strokeDash: [3, 3] })).dash).toBeUndefined();
    expect(rectangleAttrs(shape('rectangle', { hasStrokeDash: true, strokeDash: [3, 3] })).dash).toEqual([3, 3]);
  });
});

describe('points', () => {
  it('draws nothing for an empty outline', () => {
    const attrs = geometryAttrs(shape('geometry', { points: [] }));
    expect(attrs.points).toEqual([]);
  });

  it('stretches the polygon corners over the drawn box', () => {
    const attrs = polygonAttrs(shape('polygon', { width: 81, height: 41, strokeWidth: 1, sides: 4 }));
    const xs = attrs.points.filter((_, i) => i % 2 === 0);
    const ys = attrs.points.filter((_, i) => i % 2 === 1);
    expect(Math.max(...xs)).toBe(80);
    expect(Math.max(...ys)).toBe(40);
    expect(attrs).toMatchObject({ closed: true, offsetX: 40, offsetY: 20 });
  });
});

describe('images', () => {
  it('mirrors flips about the box centre and crops in bitmap pixels', () => {
    const attrs = imageAttrs(
      shape('image', {
        width: 80, height: 40, horizontalFlip: true, verticalFlip: true,
        hasCrop: true, cropLeft: 10, cropTop: 20, cropRight: 60, cropBottom: 70,
      }),
    );
    expect(attrs.group).toMatchObject({ width: 80, height: 40, offsetX: 40, offsetY: 20 });
    expect(attrs.bitmap).toMatchObject({ x: 40, y: 20, offsetX: 40, offsetY: 20, scaleX: -1, scaleY: -1 });
    expect(attrs.bitmap.crop).toEqual({ x: 10, y: 20, width: 50, height: 50 });
    expect(imageAttrs(shape('image')).bitmap.crop).toBeUndefined();
  });

  it('makes a placeholder of the shape size in its stroke colour', () => {
    const url = placeholderImage({ width: 30, height: 20, stroke: '#ff0000' });
    const svg = atob(url.slice('data:image/svg+xml;base64,'.length));
    expect(url.startsWith('data:image/svg+xml;base64,')).toBe(true);
    expect(svg).toContain('width="30" height="20"');
    expect(svg).toContain('<rect width="100%" height="100%" fill="#ff0000"/>');
  });

  it('keeps a stroke text that is no colour from breaking the placeholder', () => {
    const svg = atob(placeholderImage({ width: 1, height: 1, stroke: '"/><script>' }).split(',')[1]);
    expect(svg).not.toContain('<script>');
  });

  it.each([
    ['#ff0000', { red: 255, green: 0, blue: 0 }],
    ['#F00', { red: 255, green: 0, blue: 0 }],
    ['0a84ff', { red: 10, green: 132, blue: 255 }],
    ['#000000', null],
    ['#000', { red: 0, green: 0, blue: 0 }],
    ['transparent', null],
    ['red', null],
    ['#ff00', null],
    ['rgb(255, 0, 0)', null],
  ])('tints with %s: %j', (stroke, expected) => {
    expect(imageTint(stroke)).toEqual(expected);
  });

  // Image pixels per design pixel of the tint's cache; the finest output, 600 dpi, has 6.25.
  it.each([
    ['a bitmap as fine as a 203 dpi print', [169, 84, 50, 25], 3.38],
    ['the bitmap the editor makes for its box', [566, 283, 100, 50], 5.66],
    ['a bitmap finer than the box needs at 600 dpi', [10_000, 10_000, 40, 40], 6.25],
    ['a bitmap coarser than its box', [20, 10, 100, 50], 0.2],
    ['the finer side of a stretched bitmap', [100, 400, 100, 100], 4],
    ['a box whose cache at 600 dpi would hold more pixels than a picture may', [6000, 6000, 4000, 4000], 1.5],
    ['a bitmap of no size yet', [0, 0, 40, 40], 1],
  ])('caches %s', (_name, [bitmapWidth, bitmapHeight, width, height], ratio) => {
    expect(tintPixelRatio(bitmapWidth, bitmapHeight, width, height)).toBeCloseTo(ratio, 6);
  });

  it('reads only hex colours', () => {
    expect(parseHexColor(undefined)).toBeNull();
    expect(parseHexColor('#abcdef')).toEqual({ red: 0xab, green: 0xcd, blue: 0xef });
  });
});

describe('selectionBounds', () => {
  it('takes rotated boxes and a line by its stroke', () => {
    const bounds = selectionBounds([
      shape('rectangle', { x: 50, y: 50, width: 40, height: 20, rotation: 90 }),
      shape('line', { x: 100, y: 10, width: 20, height: 50, strokeWidth: 2 }),
    ]);
    expect(bounds.left).toBeCloseTo(40);
    expect(bounds.top).toBeCloseTo(9);
    expect(bounds.right).toBeCloseTo(110);
    expect(bounds.bottom).toBeCloseTo(70);
    expect(bounds.width).toBeCloseTo(70);
    expect(bounds.height).toBeCloseTo(61);
  });
});
