import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BridgeMessage } from '../../bridge';
import { writeDesignFile } from '../../model/designFile';
import type { Shape } from '../../model/shapes';
import { useDesignStore } from '../../store/designStore';
import { designFileLabelFromGlobals, exportDesign, ExportRefusal, labelPdf } from './exportDesign';

const JAN_31 = new Date(Date.UTC(2025, 0, 31, 9, 30));
const SHAPES = [{ id: 'a', type: 'rectangle', x: 10, y: 10, width: 20, height: 20 }] as Shape[];
// The smallest PNG: one opaque pixel.
const ONE_PIXEL_PNG = Uint8Array.from(
  atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=='),
  (c) => c.charCodeAt(0),
);

let posted: BridgeMessage[];
let saveAnswer: string | null;

beforeEach(() => {
  posted = [];
  saveAnswer = '/home/me/label.json';
  window.__TIKLON_BRIDGE__ = {
    windowLabel: 'main',
    onEvent: null,
    post: async (message) => {
      posted.push(message);
      return message.cmd === 'plugin:dialog|save' ? saveAnswer : null;
    },
  };
  Object.assign(window, { labelName: 'Box', labelWidth: 60, labelHeight: 30, labelMargin: 2, labelType: 'rectangle', designKey: 'K123456789' });
  delete window.templateId;
  useDesignStore.getState().setCanvasSizePixels({ width: 226.77168, height: 113.38584 });
  useDesignStore.getState().loadDesign(SHAPES);
});
afterEach(() => {
  delete window.__TIKLON_BRIDGE__;
  vi.restoreAllMocks();
});

describe('exportDesign', () => {
  it('writes the design file as UTF-8 where the save dialog says, after proposing its name', async () => {
    expect(await exportDesign({ format: 'json', dpi: 300, includeBackground: false }, JAN_31)).toBe(true);
    expect(posted.map((m) => m.cmd)).toEqual(['plugin:dialog|save', 'plugin:fs|write_file']);
    expect(posted[0].payload).toEqual({
      options: { defaultPath: 'Box-300dpi-2025-01-31.json', filters: [{ name: 'JSON File', extensions: ['json'] }] },
    });
    const expected = writeDesignFile(
      { shapes: SHAPES, canvasSizePixels: { width: 226.77168, height: 113.38584 } },
      { designKey: 'K123456789', name: 'Box', templateId: 0, labelWidth: 60, labelHeight: 30, labelType: 'rectangle', margin: 2 },
      JAN_31,
    );
    expect(new TextDecoder().decode(posted[1].payload as Uint8Array)).toBe(expected);
    expect(posted[1].headers).toEqual({ path: encodeURIComponent('/home/me/label.json') });
  });

  it('writes nothing when the save dialog is cancelled', async () => {
    saveAnswer = null;
    expect(await exportDesign({ format: 'json', dpi: 203, includeBackground: false }, JAN_31)).toBe(false);
    expect(posted.map((m) => m.cmd)).toEqual(['plugin:dialog|save']);
  });

  // Designs the editor held before its edits were bounded (or a store filled another way).
  const rects = (n: number) => Array.from({ length: n }, (_, i) => ({ ...SHAPES[0], id: `r${i}` }));
  it.each<[string, Shape[], string]>([
    ['2,001 shapes', rects(2001) as Shape[], 'The design has too many shapes: 2001. A design can hold at most 2000 shapes.'],
    ['a text of 10,001 characters', [{ ...SHAPES[0], type: 'text', text: 'x'.repeat(10_001) }] as Shape[], 'The design holds a text of 10001 characters. A text can have at most 10000 characters.'],
  ])('refuses, before asking for a file, a design file of %s that its import would refuse', async (_name, shapes, message) => {
    useDesignStore.getState().loadDesign(shapes);
    const exported = exportDesign({ format: 'json', dpi: 203, includeBackground: false }, JAN_31);
    await expect(exported).rejects.toThrow(new ExportRefusal(message));
    await expect(exported).rejects.toBeInstanceOf(ExportRefusal);
    expect(posted).toEqual([]);
  });

  it('fails before asking for a file when there is no canvas to draw from', async () => {
    await expect(exportDesign({ format: 'png', dpi: 203, includeBackground: false })).rejects.toThrow('Konva.Stage is not found!');
    expect(posted).toEqual([]);
  });
});

describe('design file label', () => {
  it.each([
    ['the globals as they are', {}, { name: 'Box', labelType: 'rectangle', margin: 2, templateId: 0 }],
    ['a template id that a page set', { templateId: 7 }, { templateId: 7 }],
    ['no name, margin or key', { labelName: undefined, labelMargin: undefined, designKey: undefined }, { name: '', margin: 0, designKey: '' }],
    ['a type other than circle as a rectangle', { labelType: 'oval' }, { labelType: 'rectangle' }],
    ['a circle', { labelType: 'circle', labelHeight: 60 }, { labelType: 'circle', labelHeight: 60 }],
  ])('takes %s', (_name, globals, expected) => {
    Object.assign(window, globals);
    expect(designFileLabelFromGlobals()).toMatchObject(expected);
  });
});

describe('labelPdf', () => {
  const text = (bytes: Uint8Array) => new TextDecoder('latin1').decode(bytes);
  const mediaBox = (pdf: string) => /\/MediaBox \[0 0 ([\d.]+) ([\d.]+)\]/.exec(pdf)?.slice(1).map(Number);

  it.each([
    ['60 × 30 mm', 60, 30, [170.079, 85.039]],
    ['30 × 60 mm', 30, 60, [85.039, 170.079]],
    ['a 40 mm square', 40, 40, [113.386, 113.386]],
  ])('makes one page of %s in points holding the image', async (_name, wMm, hMm, box) => {
    const pdf = text(await labelPdf(ONE_PIXEL_PNG, { width: wMm / 25.4, height: hMm / 25.4 }));
    expect(pdf.startsWith('%PDF-')).toBe(true);
    expect(pdf.match(/\/Type \/Page\b/g)).toHaveLength(1);
    const [width, height] = mediaBox(pdf) ?? [];
    expect([width, height].map((n) => Number(n.toFixed(3)))).toEqual(box);
    expect(pdf).toMatch(/\/Subtype \/Image/);
  });
});
