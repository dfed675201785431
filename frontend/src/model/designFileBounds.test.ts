import { describe, expect, it } from 'vitest';
import {
  designContentRefusal,
  designFileSizeRefusal,
  MAX_BARCODE_TEXT_LENGTH,
  MAX_DESIGN_FILE_BYTES,
  MAX_DESIGN_SHAPES,
  MAX_LIST_VALUES,
  MAX_TEXT_LENGTH,
  MAX_TOTAL_TEXT_LENGTH,
  shapeCountRefusal,
} from './designFileBounds';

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
    // The stage's and the layer's lists count too: one value each.
    ['lists at their bound', stageOf({ type: 'geometry', points: new Array(MAX_LIST_VALUES - 2).fill(1) }), null],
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
    ['lists past their bound in all', stageOf(...Array.from({ length: 6 }, () => ({ type: 'geometry', points: new Array(5000).fill(1) }))), 'The lists of the design (outline points, dash patterns) hold more than 30000 values in all. A design can hold at most 30000.'],
  ])('%s', (_name, parsed, refusal) => {
    expect(designContentRefusal(parsed)).toBe(refusal);
  });

  it('looks into a file nested deeper than the call stack goes', () => {
    let deep: unknown = { text: x(MAX_TEXT_LENGTH + 1) };
    for (let i = 0; i < 200_000; i++) deep = { deeper: deep };
    expect(designContentRefusal({ className: 'Stage', children: [deep] })).toBe(textRefusal(10_001));
  });
});
