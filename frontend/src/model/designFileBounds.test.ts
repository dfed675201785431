import { describe, expect, it } from 'vitest';
import {
  boundedShape,
  designContentRefusal,
  designRefusal,
  MAX_OUTLINE_POINTS,
  outlineDashes,
  outlinePoints,
  outlineRefusal,
  designFileSizeRefusal,
  MAX_BARCODE_TEXT_LENGTH,
  MAX_DESIGN_FILE_BYTES,
  MAX_DESIGN_SHAPES,
  MAX_LIST_VALUES,
  MAX_NESTING_DEPTH,
  MAX_TEXT_LENGTH,
  MAX_TOTAL_TEXT_LENGTH,
  shapeCountRefusal,
  shapeFieldRefusal,
} from './designFileBounds';
import { pngDataUrl } from './testPictures';

const stageOf = (...attrs: Record<string, unknown>[]) => ({
  className: 'Stage',
  attrs: { width: 100, height: 50 },
  children: [{ className: 'Layer', attrs: {}, children: attrs.map((a) => ({ className: 'Rect', attrs: a })) }],
});

describe('design file bounds', () => {
  it.each([
    [MAX_DESIGN_FILE_BYTES, null],
    [MAX_DESIGN_FILE_BYTES + 1, 'The design file is too large: 16.0 MB. A design file can be at most 16 MB.'],
    [100 * 1024 * 1024, 'The design file is too large: 100.0 MB. A design file can be at most 16 MB.'],
  ])('a file of %i bytes: %j', (bytes, refusal) => {
    expect(designFileSizeRefusal(bytes)).toBe(refusal);
  });

  it.each([
    [MAX_DESIGN_SHAPES, null],
    [100_000, 'The design has too many shapes: 100000. A design can hold at most 2000 shapes.'],
  ])('a design of %i shapes: %j', (count, refusal) => {
    expect(shapeCountRefusal(count)).toBe(refusal);
  });

  const x = (n: number) => 'x'.repeat(n);
  const textRefusal = (n: number) => `The design holds a text of ${n} characters. A text can have at most 10000 characters.`;
  it.each<[string, unknown, string | null]>([
    ['texts at their bounds', stageOf({ type: 'text', text: x(MAX_TEXT_LENGTH) }, { type: 'barcode', text: x(MAX_BARCODE_TEXT_LENGTH) }), null],
    ['a list at its bound', stageOf({ type: 'geometry', points: new Array(MAX_LIST_VALUES).fill(1) }), null],
    // The gallery's wavy circle 42 times: 30,240 values, each list within its bound.
    ['many lists, each within its bound', stageOf(...Array.from({ length: 42 }, () => ({ type: 'geometry', points: new Array(720).fill(1) }))), null],
    ['texts at their bound in all', stageOf(...Array.from({ length: MAX_TOTAL_TEXT_LENGTH / MAX_TEXT_LENGTH }, () => ({ type: 'text', text: x(MAX_TEXT_LENGTH) }))), null],
    ['a picture of any length', stageOf({ type: 'image', src: `data:image/png;base64,${x(5_000_000)}` }), null],
    ['one text too long', stageOf({ type: 'text', text: x(MAX_TEXT_LENGTH + 1) }), textRefusal(10_001)],
    ['a name too long', stageOf({ type: 'rectangle', name: x(20_000) }), textRefusal(20_000)],
    ['a long src on a shape that is no picture', stageOf({ type: 'rectangle', src: x(20_000) }), textRefusal(20_000)],
    ['a key too long', stageOf({ type: 'rectangle', [x(10_001)]: 1 }), textRefusal(10_001)],
    ['the label name too long', { ...stageOf(), labelProperties: { name: x(10_001) } }, textRefusal(10_001)],
    ['a text in a list', stageOf({ type: 'rectangle', strokeDash: [x(10_001)] }), textRefusal(10_001)],
    ['a barcode value too long', stageOf({ type: 'barcode', text: x(MAX_BARCODE_TEXT_LENGTH + 1) }), 'The design holds a barcode value of 1001 characters. A barcode value can have at most 1000 characters.'],
    ['one text too many', stageOf(...Array.from({ length: 6 }, () => ({ type: 'path-text', text: x(MAX_TEXT_LENGTH) }))), 'The texts of the design have more than 50000 characters in all. A design can hold at most 50000.'],
    ['names and colours, which are no shape texts, in any number', stageOf(...Array.from({ length: 1000 }, (_, i) => ({ type: 'text', name: `${x(100)}${i}`, fill: x(100) }))), null],
    ['one list past its bound', stageOf({ type: 'rectangle', strokeDash: new Array(MAX_LIST_VALUES + 1).fill(1) }), "The design holds a list (an outline's points, a dash pattern) of 4001 values. A list can have at most 4000 values."],
  ])('%s', (_name, parsed, refusal) => {
    expect(designContentRefusal(parsed)).toBe(refusal);
  });

  // A list `levels` deep around `inner`: [[...[inner]...]].
  const nested = (levels: number, inner: unknown = 0) => {
    let value = inner;
    for (let i = 0; i < levels; i++) value = [value];
    return value;
  };
  const nestingRefusal = 'The design holds a value nested more than 16 levels deep. A value can be nested at most 16 levels deep.';
  // The document holds a shape's fields at the sixth level, so a field's list is the seventh.
  const roomInAField = MAX_NESTING_DEPTH - 6;
  it.each<[string, unknown, string | null]>([
    ['a field nested to the bound', stageOf({ type: 'rectangle', note: nested(roomInAField) }), null],
    ['one level more', stageOf({ type: 'rectangle', note: nested(roomInAField + 1) }), nestingRefusal],
    ['objects nested past the bound', stageOf({ type: 'rectangle', note: nested(roomInAField, { deeper: {} }) }), nestingRefusal],
    ['a list 29,000 deep, within the bound of list values', stageOf({ type: 'rectangle', note: nested(29_000) }), nestingRefusal],
    ['a long text at the deepest level', stageOf({ type: 'rectangle', note: nested(roomInAField - 1, [x(MAX_TEXT_LENGTH + 1)]) }), textRefusal(10_001)],
  ])('nesting: %s', (_name, parsed, refusal) => {
    expect(designContentRefusal(parsed)).toBe(refusal);
  });

  it('stops at the bound in a file nested deeper than the call stack goes', () => {
    let deep: unknown = { text: x(MAX_TEXT_LENGTH + 1) };
    for (let i = 0; i < 1_000_000; i++) deep = { deeper: deep };
    expect(designContentRefusal({ className: 'Stage', children: [deep] })).toBe(nestingRefusal);
  });

  it('weighs the shapes the editor holds at the depth their document gives them', () => {
    const shape = (levels: number) => ({ type: 'rectangle', id: 'r', note: nested(levels) });
    expect(designRefusal([shape(roomInAField)])).toBeNull();
    expect(designRefusal([shape(roomInAField + 1)])).toBe(nestingRefusal);
  });
});

describe('the numbers that set drawing work', () => {
  // Each bounded field below, inside and past its range; what is no finite number is left to the
  // field's type rule.
  it.each<[string, unknown, unknown]>([
    ['sides', 1_000_000_000, 1000],
    ['sides', 7, 7],
    ['sides', 2, 3],
    ['width', 1_000_000, 1_000_000],
    ['width', 300, 300],
    ['width', 1, 2.01],
    ['height', 1e9, 1e9],
    ['strokeWidth', 500, 500],
    ['strokeWidth', -3, 0],
    ['fontSize', 1e9, 1e9],
    ['fontSize', 0, 1],
    ['fontSize', 36, 36],
    ['lineHeight', 1e9, 1e9],
    ['lineHeight', 0.1, 0.5],
    ['lineHeight', 1.2, 1.2],
    ['letterSpacing', 1e6, 1e6],
    ['letterSpacing', -100, -100],
    ['pathStyleWaveCycles', 1e7, 1e7],
    ['pathStyleWaveCycles', 0, 1],
    ['textMargin', 1e9, 1e9],
    ['textMargin', -5, 0],
    ['originalWidth', 1e9, 10_000],
    ['originalHeight', 0, 1],
    ['strokeDash', [0.001, 1e6], [1, 1e6]],
    ['strokeDash', [5, 5], [5, 5]],
    ['strokeDash', [0.001, 'x'], [1, 'x']],
    ['sides', Infinity, Infinity],
    ['sides', '1000000', '1000000'],
    ['rotation', 1e9, 1e9],
  ])('%s %j is read as %j', (field, value, bounded) => {
    expect(boundedShape({ type: 'polygon', [field]: value })).toEqual({ type: 'polygon', [field]: bounded });
  });

  it('bounds the box of every kind alike, a text\'s too', () => {
    expect(boundedShape({ type: 'text', width: 60_000, height: 1e6 })).toEqual({ type: 'text', width: 60_000, height: 1e6 });
    expect(boundedShape({ type: 'path-text', width: 60_000, height: 1 })).toEqual({ type: 'path-text', width: 60_000, height: 2.01 });
  });

  it('keeps a record within its ranges as it is, and leaves a line\'s nominal height alone', () => {
    const inside = { type: 'text', width: 100, fontSize: 12, lineHeight: 1.2 };
    expect(boundedShape(inside)).toBe(inside);
    const line = { type: 'line', height: 0 };
    expect(boundedShape(line)).toBe(line);
    expect(boundedShape('not a shape')).toBe('not a shape');
  });

  // What an edit past a range is told: the control's name, the value and the bound it passes.
  it.each<[string, unknown, string | null]>([
    ['sides', 1000, null],
    ['sides', 1001, 'Sides: 1001 is past the largest a design can hold, 1000.'],
    ['strokeWidth', -0.5, 'Stroke Width: -0.5 px is below the smallest a design can hold, 0 px.'],
    ['strokeWidth', 1e9, null],
    ['fontSize', 1200, null],
    ['fontSize', 40_000, null],
    ['fontSize', 0, 'Font Size: 0 px is below the smallest a design can hold, 1 px.'],
    ['pathStyleWaveCycles', 1e9, null],
    ['pathStyleWaveCycles', 0.5, 'Wave Cycles: 0.5 is below the smallest a design can hold, 1.'],
    ['width', 4157.480800001, null],
    ['strokeDash', [25, 0.25], 'Dash Size: 0.25 px is below the smallest a design can hold, 1 px.'],
    ['strokeDash', [40, 40], null],
    ['originalHeight', 12_345.678, 'Picture Height: 12345.68 px is past the largest a design can hold, 10000 px.'],
    ['rotation', 1e9, null],
  ])('%s %j is refused with %j', (field, value, refusal) => {
    expect(shapeFieldRefusal(field, value)).toBe(refusal);
  });
});

describe('the outlines of all shapes together', () => {
  const geometry = (points: number) => ({ type: 'geometry', points: new Array(points * 2).fill(1) });
  const outlineRefusalOf = (n: number) => `The outlines of the design have ${n} corners in all. A design can hold at most ${MAX_OUTLINE_POINTS}.`;
  it.each<[string, unknown[], string | null]>([
    ['2,000 polygons of 20 sides', Array.from({ length: 2000 }, () => ({ type: 'polygon', sides: 20 })), null],
    ['outlines at the bound', Array.from({ length: MAX_OUTLINE_POINTS / 2000 }, () => geometry(2000)), null],
    // A wave's pixel of width counts four corners.
    ['a wave path text up to the bound', [geometry(MAX_OUTLINE_POINTS - 100), { type: 'path-text', pathStyle: 'wave', width: 25 }], null],
    ['a wave path text a pixel past it', [geometry(MAX_OUTLINE_POINTS - 100), { type: 'path-text', pathStyle: 'wave', width: 25.5 }], outlineRefusalOf(MAX_OUTLINE_POINTS + 4)],
    ['path texts on a circle, which cost the same at any size', Array.from({ length: 2000 }, () => ({ type: 'path-text', pathStyle: 'circle', width: 4000 })), null],
    ['2,000 outlines of 2,000 corners', Array.from({ length: 2000 }, () => geometry(2000)), outlineRefusalOf(4_000_000)],
  ])('%s', (_name, records, refusal) => {
    expect(outlineRefusal(records)).toBe(refusal);
  });

  // A square 4,000 px a side, outlined 1 px wide: its drawn box is 3,999 px a side.
  const square = (fields: Record<string, unknown> = {}) => ({
    type: 'rectangle', width: 4000, height: 4000, strokeWidth: 1, hasStrokeDash: true, strokeDash: [1, 1], ...fields,
  });
  it.each<[string, Record<string, unknown>, number | null, number]>([
    ['a square dashed at the slider\'s 1 px', square(), 7998, 1999.5],
    ['a pattern of one value, which runs twice', square({ strokeDash: [1] }), 7998, 1999.5],
    ['a pattern of three values, which runs twice', square({ strokeDash: [1, 2, 3] }), 3999, 999.75],
    ['the same outline 20 px wide, whose dashes weigh more', square({ strokeWidth: 20 }), 7960, 11442.5],
    ['an undashed square', square({ hasStrokeDash: false }), null, 0],
    ['a dashed square without an outline', square({ strokeWidth: 0 }), null, 0],
    ['a pattern the canvas does not draw', square({ strokeDash: [1, -1] }), null, 0],
    ['an ellipse, its perimeter', { type: 'circle', width: 201, height: 101, strokeWidth: 1, hasStrokeDash: true, strokeDash: [5, 5] }, 49, 12.25],
    ['a line, its length', { type: 'line', width: 101, strokeWidth: 1, hasStrokeDash: true, strokeDash: [5, 5] }, 10, 2.5],
    ['a polygon, its sides and their dashes', { type: 'polygon', sides: 4, width: 201, height: 201, strokeWidth: 1, hasStrokeDash: true, strokeDash: [5, 5] }, 57, 18.25],
    ['a text, the outlines of its glyphs', { type: 'text', text: 'abc', fontSize: 10, strokeWidth: 1, hasStrokeDash: true, strokeDash: [5, 5] }, 12, 3],
    ['a dashed wave path text, its points and its glyphs', { type: 'path-text', pathStyle: 'wave', width: 100, text: 'abc', fontSize: 10, strokeWidth: 1, hasStrokeDash: true, strokeDash: [5, 5] }, 12, 403],
    ['a barcode, which has no outline', { type: 'barcode', width: 4000, height: 4000, strokeWidth: 1, hasStrokeDash: true, strokeDash: [1, 1] }, null, 0],
  ])('weighs %s', (_name, record, dashes, weight) => {
    expect(outlineDashes(record)?.dashes ?? null).toBe(dashes);
    expect(outlinePoints(record)).toBeCloseTo(weight, 6);
  });

  const dashedRefusalOf = (n: number) =>
    `The outlines of the design have ${n} corners in all, each dash counted as a part of one. A design can hold at most ${MAX_OUTLINE_POINTS}.`;
  it.each<[string, unknown[], string | null]>([
    ['125 dashed squares, up to the bound', Array.from({ length: 125 }, () => square()), null],
    ['126 of them, past it', Array.from({ length: 126 }, () => square()), dashedRefusalOf(251937)],
    ['2,000 of them', Array.from({ length: 2000 }, () => square()), dashedRefusalOf(3_999_000)],
    ['2,000 of them undashed', Array.from({ length: 2000 }, () => square({ hasStrokeDash: false })), null],
  ])('%s', (_name, records, refusal) => {
    expect(outlineRefusal(records)).toBe(refusal);
  });

  it('weighs a design the editor holds as its file would be', () => {
    expect(designRefusal(Array.from({ length: 42 }, () => geometry(360)))).toBeNull();
    expect(designRefusal(Array.from({ length: 2001 }, () => ({ type: 'rectangle' })))).toBe(
      'The design has too many shapes: 2001. A design can hold at most 2000 shapes.',
    );
    expect(designRefusal([{ type: 'text', text: 'x'.repeat(10_001) }])).toBe(
      'The design holds a text of 10001 characters. A text can have at most 10000 characters.',
    );
    expect(designRefusal([{ type: 'image', src: pngDataUrl(10_000, 10_000) }])).toBe(
      'The design holds a picture of 10000 × 10000 pixels. A picture can have at most 36000000 pixels, and 10000 a side.',
    );
  });
});
