import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createDesignStore } from '../store/designStore';
import { readDesignFile, writeDesignFile, type DesignFileLabel } from './designFile';
import { loadContent } from './document';
import { SHAPE_TYPES, type Shape } from './shapes';

const LABEL: DesignFileLabel = {
  designKey: 'AbCdE12345',
  name: 'Box "A" \\ ü',
  templateId: 0,
  labelWidth: 60,
  labelHeight: 30,
  labelType: 'rectangle',
  margin: 1.5,
};
const AT = new Date(Date.UTC(2025, 0, 31, 23, 5, 9, 7));

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('design file text', () => {
  it('is the document, the design size, the label and the file identity, pretty-printed to the byte', () => {
    const shapes = [
      { x: 113.38584, y: 56.69292, type: 'text', text: 'Tab\there\n€ 😀', visible: false, id: 't', name: 'Text 1' },
      { x: 20, width: 80.5, strokeDash: [5, 5], type: 'barcode', id: 'b', name: 'Barcode 1' },
    ] as unknown as Shape[];
    const text = writeDesignFile({ shapes, canvasSizePixels: { width: 226.77168, height: 113.38584 } }, LABEL, AT);
    expect(text).toBe(
      [
        '{',
        '  "className": "Stage",',
        '  "attrs": {',
        '    "width": 226.77168,',
        '    "height": 113.38584',
        '  },',
        '  "children": [',
        '    {',
        '      "className": "Layer",',
        '      "attrs": {},',
        '      "children": [',
        '        {',
        '          "className": "Rect",',
        '          "attrs": {',
        '            "x": 113.38584,',
        '            "y": 56.69292,',
        '            "type": "text",',
        '            "text": "Tab\\there\\n€ 😀",',
        '            "visible": false,',
        '            "id": "t",',
        '            "name": "Text 1"',
        '          }',
        '        },',
        '        {',
        '          "className": "Image",',
        '          "attrs": {',
        '            "x": 20,',
        '            "width": 80.5,',
        '            "strokeDash": [',
        '              5,',
        '              5',
        '            ],',
        '            "type": "barcode",',
        '            "id": "b",',
        '            "name": "Barcode 1"',
        '          }',
        '        }',
        '      ]',
        '    }',
        '  ],',
        '  "designSize": {',
        '    "width": 226.77168,',
        '    "height": 113.38584',
        '  },',
        '  "labelProperties": {',
        '    "designKey": "AbCdE12345",',
        '    "name": "Box \\"A\\" \\\\ ü",',
        '    "templateId": 0,',
        '    "labelWidth": 60,',
        '    "labelHeight": 30,',
        '    "labelType": "rectangle",',
        '    "margin": 1.5',
        '  },',
        '  "exportInfo": {',
        '    "format": "Tiklon Design File",',
        '    "version": "1.1",',
        '    "exportedAt": "2025-01-31T23:05:09.007Z"',
        '  }',
        '}',
      ].join('\n'),
    );
  });

  it('writes an empty design with an empty layer and leaves canvas furniture out', () => {
    const furniture = [{ id: 'canvas-background', type: 'rectangle' }, { id: 'grid-layer', type: 'rectangle' }] as Shape[];
    const text = writeDesignFile({ shapes: furniture, canvasSizePixels: { width: 10, height: 10 } }, LABEL, AT);
    expect(text).toContain('      "attrs": {},\n      "children": []\n');
    expect(text.endsWith('}')).toBe(true);
  });
});

describe('reading a design file', () => {
  it('round-trips a design of every kind with its label', () => {
    const store = createDesignStore();
    store.getState().setCanvasSizePixels({ width: 302.36224, height: 151.18112 });
    for (const type of SHAPE_TYPES) store.getState().addShape(type, { width: 30 });
    store.getState().toggleShapesVisibility([store.getState().shapes[2].id]);
    const state = store.getState();
    const label = { ...LABEL, labelWidth: 80, labelHeight: 40, labelType: 'circle' as const };

    const reading = readDesignFile(writeDesignFile(state, label, AT));
    if (!reading.ok) throw new Error(`not read: ${reading.reason}`);
    expect(reading.label).toEqual({
      widthMm: 80,
      heightMm: 40,
      designKey: 'AbCdE12345',
      labelType: 'circle',
      marginMm: 1.5,
      name: 'Box "A" \\ ü',
    });
    const expected = state.shapes.map((shape) => (shape.type === 'line' ? { ...shape, height: 50 } : shape));
    expect(loadContent(reading.content)).toEqual(expected);
  });

  type SizeCase = [string, Record<string, unknown>, number, number];
  const stage = { className: 'Stage', children: [] };
  const px = (mm: number) => mm * 3.779528;
  it.each<SizeCase>([
    ['the label properties first', { labelProperties: { labelWidth: 50, labelHeight: 25 }, designSize: { width: 1, height: 1 } }, 50, 25],
    ['the design size without label sizes', { labelProperties: {}, designSize: { width: px(80), height: px(40) }, attrs: { width: 1, height: 1 } }, 80, 40],
    ['the stage size without a design size', { attrs: { width: 302.36224, height: 151.18112 } }, 80, 40],
    ['the defaults without any size', {}, 60, 30],
    ['past zero, negative and non-numeric sources', { labelProperties: { labelWidth: 0, labelHeight: -3 }, designSize: { width: '300', height: null }, attrs: { width: px(70), height: px(20) } }, 70, 20],
    ['past sizes that JSON wrote as null (NaN, Infinity)', { labelProperties: { labelWidth: null, labelHeight: null }, designSize: { width: null, height: null } }, 60, 30],
  ])('takes the size from %s', (_name, fields, widthMm, heightMm) => {
    const reading = readDesignFile(JSON.stringify({ ...stage, ...fields }));
    if (!reading.ok) throw new Error('not read');
    expect(reading.label.widthMm).toBeCloseTo(widthMm, 9);
    expect(reading.label.heightMm).toBeCloseTo(heightMm, 9);
  });

  it('fills the label facts a file lacks and keeps any type text', () => {
    const bare = readDesignFile(JSON.stringify({ ...stage, labelProperties: { labelType: 'oval', margin: -2, name: 7 } }));
    expect(bare.ok && bare.label).toMatchObject({ designKey: '', labelType: 'oval', marginMm: 0, name: '' });
    const none = readDesignFile(JSON.stringify(stage));
    expect(none.ok && none.label).toMatchObject({ labelType: 'rectangle', marginMm: 0 });
  });

  it.each([
    ['text that is not JSON', '{"className": "Stage",', 'json'],
    ['an empty file', '', 'json'],
    ['a list', '[]', 'format'],
    ['an object without children', '{"className": "Stage"}', 'format'],
    ['an empty className', '{"className": "", "children": []}', 'format'],
    ['a className that is no text', '{"className": 1, "children": []}', 'format'],
  ])('refuses %s', (_name, source, reason) => {
    expect(readDesignFile(source)).toMatchObject({ ok: false, reason });
  });

  it('reads a file that an editor saved with a byte-order mark', () => {
    expect(readDesignFile('\uFEFF{"className": "Stage", "children": []}').ok).toBe(true);
  });
});
