import QRCode from 'qrcode-svg';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { getShapeDefaults, type BarcodeShape, type QrCodeShape } from '../../model/shapes';
import { barcodeModules } from '../../model/barcodeEncoding';
import { barcodeGeometry, barcodePicture, barcodePictureSize, qrModuleCount, qrPicture, visibleBitmapPart, wholePixelLayout } from './codePictures';
import { placeholderImage } from './geometry';

const barcode = (fields: Partial<BarcodeShape> = {}): BarcodeShape =>
  ({ ...getShapeDefaults('barcode'), id: 'b', name: 'b', ...fields }) as BarcodeShape;
const qr = (fields: Partial<QrCodeShape> = {}): QrCodeShape =>
  ({ ...getShapeDefaults('qrcode'), id: 'q', name: 'q', ...fields }) as QrCodeShape;

/** The markup inside a picture's data URL, read back as UTF-8. */
function markup(url: string): string {
  const bytes = Uint8Array.from(atob(url.split(',')[1]), (c) => c.charCodeAt(0));
  return new TextDecoder().decode(bytes);
}

beforeEach(() => {
  // JsBarcode measures the value line on a 2D canvas, which jsdom lacks: 5 px per character.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(
    () => ({ font: '', measureText: (text: string) => ({ width: text.length * 5 }) }) as never,
  );
});

describe('barcode geometry', () => {
  it.each([
    ['a guarded EAN-13 leaves 15 px for its first digit', { flat: false }, 1, 41],
    ['a flat one uses the whole width', { flat: true }, 110 / 95, 41],
    ['without the value the bars take the whole height', { displayValue: false }, 1, 50],
    ['a text margin comes off the bars too', { textMargin: 4 }, 1, 37],
    ['a box no taller than the value line gives 1 px bars', { height: 9 }, 1, 1],
  ])('%s', (_, fields, moduleWidth, barHeight) => {
    const shape = barcode({ format: 'EAN13', text: '1234567890128', width: 110, height: 50, fontSize: 9, ...fields });
    expect(barcodeGeometry(shape)).toEqual({ modules: 95, moduleWidth, barHeight });
  });

  it('never draws a module narrower than half a pixel', () => {
    expect(barcodeGeometry(barcode({ format: 'CODE128', text: '123456789', width: 10 }))?.moduleWidth).toBe(0.5);
  });
});

describe('barcode pictures', () => {
  it('completes a 12-digit EAN-13 with its check digit and prints it', () => {
    const svg = markup(barcodePicture(barcode({ format: 'EAN13', text: '123456789012', width: 110, height: 50 })));
    expect(svg).toContain('>1<');
    expect(svg).toContain('>234567<');
    expect(svg).toContain('>890128<');
  });

  it.each([
    ['a wrong EAN-13 check digit', { format: 'EAN13' as const, text: '1234567890123' }],
    ['a CODE39 character outside its set', { format: 'CODE39' as const, text: 'ABC@1' }],
    ['a format without an encoder', { format: 'QR' as never, text: '1' }],
  ])('shows the placeholder for %s', (_, fields) => {
    const shape = barcode({ width: 80, height: 40, stroke: '#112233', ...fields });
    expect(barcodePicture(shape)).toBe(placeholderImage(shape));
  });

  it('prints a lower-case CODE39 value in upper case', () => {
    expect(markup(barcodePicture(barcode({ format: 'CODE39', text: 'abc-123456' })))).toContain('>ABC-123456<');
  });

  it('passes the look to JsBarcode: colours, font, style and no quiet zone of its own', () => {
    const svg = markup(
      barcodePicture(barcode({ width: 80, fill: '#ffeedd', stroke: '#123456', fontFamily: 'Courier', bold: true, italic: true })),
    );
    const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
    expect(doc.querySelector('parsererror')).toBeNull();
    expect(doc.querySelector('svg > rect')?.getAttribute('fill')).toBe('#ffeedd');
    expect(doc.querySelector('g')?.getAttribute('fill')).toBe('#123456');
    // 0.1 px of margin, in modules of 80 / 101 px.
    expect(doc.querySelector('g')?.getAttribute('transform')).toBe(`translate(${0.1 / (80 / 101)}, ${0.1 / (80 / 101)})`);
    const text = doc.querySelector('text');
    expect([text?.getAttribute('font-family'), text?.getAttribute('font-weight'), text?.getAttribute('font-style')]).toEqual([
      'Courier',
      'bold',
      'italic',
    ]);
  });

  it('joins the parts of a guarded EAN-13 exactly, whatever its module width', () => {
    // 80 px gives 0.684 px modules; drawn in px, each part would be rounded up to a whole px.
    const doc = new DOMParser().parseFromString(
      markup(barcodePicture(barcode({ format: 'EAN13', text: '1234567890128', width: 80, height: 40 }))),
      'image/svg+xml',
    );
    const margin = 0.1 / (65 / 95);
    const pattern = Array<string>(107).fill('0');
    for (const group of doc.querySelectorAll('g')) {
      const offset = Number(/translate\(([^,]+),/.exec(group.getAttribute('transform') ?? '')?.[1]) - margin;
      for (const rect of group.querySelectorAll('rect')) {
        const from = offset + Number(rect.getAttribute('x'));
        const to = from + Number(rect.getAttribute('width'));
        expect([from, to].map((edge) => Math.abs(edge - Math.round(edge)) < 1e-9)).toEqual([true, true]);
        pattern.fill('1', Math.round(from), Math.round(to));
      }
    }
    // The first digit's room, then the 95 modules as the encoder gives them.
    expect(pattern.join('')).toBe('0'.repeat(12) + barcodeModules('1234567890128', 'EAN13'));
  });

  it('keeps a font family named in another script, which single-byte base64 could not carry', () => {
    const url = barcodePicture(barcode({ fontFamily: 'ヒラギノ角ゴ' }));
    expect(url).not.toBe(placeholderImage(barcode()));
    expect(markup(url)).toContain('font-family="ヒラギノ角ゴ"');
  });
});

describe('whole-pixel barcodes for prints', () => {
  // A guarded EAN-13 in 80 × 40 px: 107.29 modules across its picture (the first digit's 12 and margins).
  const picture = { width: 107 + 0.2 / (65 / 95), height: (40 + 0.2) / (65 / 95) };
  const shape = { width: 80, height: 40, fontSize: 9, textMargin: 0, displayValue: true };

  it.each([
    [203, 1],
    [300, 2],
    [600, 4],
  ])('at %s dpi a module gets %s dots, never more than the stretched picture gives', (dpi, dots) => {
    const layout = wholePixelLayout(picture, shape, 65 / 95, dpi / 96);
    expect(layout?.moduleWidth).toBe(dots);
    expect(dots * picture.width).toBeLessThanOrEqual(shape.width * (dpi / 96));
  });

  it('keeps the box height: bars and value line together', () => {
    const layout = wholePixelLayout(picture, shape, 65 / 95, 600 / 96);
    expect(layout!.barHeight + layout!.fontSize + layout!.textMargin).toBeCloseTo(250, 0);
    expect(layout!.fontSize).toBeCloseTo(9 * 6.25 * (40 / 40.2), 6);
  });

  it('gives up below one dot per module, where the stretched picture stays', () => {
    expect(wholePixelLayout(picture, { ...shape, width: 40 }, 65 / 95, 203 / 96)).toBeNull();
  });

  it.each([
    ['a code 128 value', {}],
    ['a guarded EAN-13 with its first digit', { format: 'EAN13', text: '1234567890128', width: 110, height: 50 }],
    ['a code 39 value in bold with a margin under the bars', { format: 'CODE39', text: 'ABC-123', bold: true, textMargin: 4 }],
    ['a value wider than its bars', { text: '1', fontSize: 40 }],
    ['bars without their value', { displayValue: false }],
  ] as const)('measures the picture of %s as large as its SVG is, without making one', (_name, fields) => {
    // JsBarcode draws on the canvas it measures with; this one draws nothing.
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(
      () => ({ measureText: (text: string) => ({ width: text.length * 5 }), save() {}, restore() {}, clearRect() {}, fillRect() {}, fillText() {}, translate() {} }) as never,
    );
    const shape = barcode({ width: 80, height: 40, ...fields } as Partial<BarcodeShape>);
    const svg = markup(barcodePicture(shape));
    const [, width, height] = /<svg[^>]*width="([\d.]+)px"[^>]*height="([\d.]+)px"/.exec(svg) ?? [];
    expect(barcodePictureSize(shape)).toEqual({ width: Number(width), height: Number(height) });
  });

  // A bitmap of 100 × 40 px drawn into an image of 50 × 50 px, its turned bounds' corner at (left, top).
  it.each([
    ['unturned, past the left edge', 0, -30, 10, { x: 30, y: 0, width: 50, height: 40 }],
    ['a quarter turn, past the top and the bottom', 1, 5, -20, { x: 20, y: 0, width: 50, height: 40 }],
    ['a half turn, past the right edge', 2, 0, 0, { x: 50, y: 0, width: 50, height: 40 }],
    ['three quarters (a quarter back), past the bottom', -1, 0, 0, { x: 50, y: 0, width: 50, height: 40 }],
    ['beside the image', 0, 60, 0, { x: 0, y: 0, width: 0, height: 0 }],
  ])('draws of a bitmap %s only the part inside the image', (_name, quarters, left, top, part) => {
    expect(visibleBitmapPart({ width: 100, height: 40 }, quarters, left, top, { width: 50, height: 50 })).toEqual(part);
  });
});

/** The top-left corners of the dark modules in a joined QR path. */
function moduleCorners(url: string): Set<string> {
  const d = /d="([^"]*)"/.exec(markup(url))?.[1] ?? '';
  return new Set([...d.matchAll(/M([\d.]+),([\d.]+)/g)].map((m) => `${Number(m[1])},${Number(m[2])}`));
}

describe('QR code pictures', () => {
  it.each([
    ['five letters at M', 'HELLO', 'M', 21],
    ['the default address at M', 'https://tiklon.app', 'M', 25],
    ['the most the largest symbol holds at L', 'x'.repeat(2950), 'L', 177],
    ['one byte more', 'x'.repeat(2951), 'L', null],
    ['3000 bytes at H', 'x'.repeat(3000), 'H', null],
    ['an empty text', '', 'M', null],
    ['an unknown level', 'HELLO', 'X', null],
  ])('%s', (_, text, level, count) => {
    expect(qrModuleCount(text, level)).toBe(count);
  });

  it('draws a five-letter text at M as 21 × 21 modules of 2 × 2 px in a 42 px box, rows running down', () => {
    const corners = moduleCorners(qrPicture(qr({ text: 'HELLO', level: 'M', width: 42, height: 42 })));
    const model = new QRCode({ content: 'HELLO', ecl: 'M' }).qrcode;
    const expected = new Set<string>();
    for (let row = 0; row < 21; row++) {
      for (let column = 0; column < 21; column++) if (model.isDark(row, column)) expected.add(`${column * 2},${row * 2}`);
    }
    expect(corners).toEqual(expected);
  });

  it('stretches the symbol over a box that is not square', () => {
    const svg = markup(qrPicture(qr({ text: 'HELLO', width: 100, height: 50 })));
    expect(svg).toContain('M0,0 V2.38 H4.76 V0 H0 Z');
    expect(svg).toContain('width="100" height="50"');
  });

  it('uses the fill as background and the stroke for the modules', () => {
    const svg = markup(qrPicture(qr({ fill: '#ffffff', stroke: '#00ff00' })));
    expect(svg).toMatch(/<rect [^>]*fill:#ffffff/);
    expect(svg).toMatch(/<path [^>]*fill:#00ff00/);
    expect(svg).not.toContain('<?xml');
  });

  it('encodes a numeric text as its digits', () => {
    expect(qrPicture(qr({ text: 14 as never }))).toBe(qrPicture(qr({ text: '14' })));
  });

  it.each([
    ['an empty text', { text: '' }],
    ['3000 bytes at H', { text: 'x'.repeat(3000), level: 'H' as const }],
    ['an unknown level', { level: 'X' as never }],
    ['an empty box', { width: 0 }],
  ])('shows the placeholder for %s', (_, fields) => {
    const shape = qr({ width: 55, height: 55, ...fields });
    expect(qrPicture(shape)).toBe(placeholderImage(shape));
  });
});
