// Barcodes and QR codes as a thermal printer gets them: the label image at the print resolution,
// opaque white, cut at grey 128 into dark and light dots, then read back with zbarimg.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { nextFrames, openEditor, pictureData, shape } from './editorPage.mjs';
import { eventually } from './helpers.mjs';

const run = promisify(execFile);

/** Waits until every code shape's node shows its loaded picture. */
async function picturesLoaded(page, ids) {
  await eventually(async () => {
    const loaded = await page.evaluate(
      (ids) =>
        ids.every((id) => {
          const node = window.Konva.stages[0].getLayers()[0].getChildren().find((n) => n.id() === id);
          const image = node?.image();
          return image?.complete && image.naturalWidth > 0;
        }),
      ids,
    );
    assert.ok(loaded, 'pictures not loaded');
  });
}

/**
 * The print image at `dpi` cut into one-bit dots as the printer languages do: grey
 * (2126 R + 7152 G + 722 B) / 10000, dark below 128. Answers it as a PNG data URL with the box
 * around its dark dots and the dots of the row through `rowY` (design px) as "#" and ".".
 */
function thresholdedPrint(page, dpi, rowY) {
  return page.evaluate(
    async ({ dpi, rowY }) => {
      const url = window.__tiklonLabelImage({ pixelRatio: dpi / 96, opaqueWhite: true });
      const image = new Image();
      image.src = url;
      await image.decode();
      const { naturalWidth: width, naturalHeight: height } = image;
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, width, height);
      const d = pixels.data;
      let [left, top, right, bottom] = [width, height, -1, -1];
      const rowAt = Math.round((rowY * dpi) / 96);
      let row = '';
      for (let y = 0, i = 0; y < height; y++) {
        for (let x = 0; x < width; x++, i += 4) {
          const dark = (2126 * d[i] + 7152 * d[i + 1] + 722 * d[i + 2]) / 10000 < 128;
          d[i] = d[i + 1] = d[i + 2] = dark ? 0 : 255;
          d[i + 3] = 255;
          if (dark) {
            if (x < left) left = x;
            if (x > right) right = x;
            if (y < top) top = y;
            bottom = y;
          }
          if (y === rowAt) row += dark ? '#' : '.';
        }
      }
      const dark = { left, top, right, bottom };
      context.putImageData(pixels, 0, 0);
      return { url: canvas.toDataURL('image/png'), dark, row };
    },
    { dpi, rowY },
  );
}

/** What zbarimg reads in a PNG data URL: "TYPE:value" lines, or [] when it finds nothing. */
async function readBack(url) {
  const dir = await mkdtemp(join(tmpdir(), 'tiklon-zbar-'));
  try {
    const file = join(dir, 'print.png');
    await writeFile(file, Buffer.from(url.split(',')[1], 'base64'));
    const { stdout } = await run('zbarimg', ['-q', file]).catch((e) => (e.code === 4 ? { stdout: '' } : Promise.reject(e)));
    return stdout.split('\n').filter(Boolean);
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

/** Lengths of the runs of dark and light dots between the first and the last dark one. */
const runs = (row) => row.replace(/^\.+|\.+$/g, '').match(/#+|\.+/g).map((run) => run.length);

// Sidebar sizes on a 60 × 30 mm label, centred on it.
const CENTRE = { x: 113.38584, y: 56.69292 };
const code128 = { ...CENTRE, width: 80, height: 40, strokeWidth: 0, format: 'CODE128', text: '123456789', fontSize: 9 };
const ean13 = { ...CENTRE, width: 80, height: 40, strokeWidth: 0, format: 'EAN13', text: '1234567890128', fontSize: 9 };
const qrCode = { ...CENTRE, width: 55, height: 55, strokeWidth: 0, text: 'https://tiklon.app' };
const DPIS = [203, 300, 600];

/** Opens a label holding the one symbol and waits for its picture. */
async function labelWith(t, type, fields) {
  const page = await openEditor(t, { shapes: [shape(type, 'code', fields)] });
  await picturesLoaded(page, ['code']);
  return page;
}

/** Moves the symbol, which changes where its edges fall between the printer's dots. */
async function moveTo(page, x) {
  await page.evaluate((x) => window.__tiklonStores.design.getState().updateShapes([{ id: 'code', props: { x } }], false), x);
  await nextFrames(page);
}

/** The symbol's box in print dots, a dot of slack for the rounding of its corner. */
function boxInDots({ x, y, width, height }, dpi) {
  const r = dpi / 96;
  return { left: (x - width / 2) * r - 1, top: (y - height / 2) * r - 1, right: (x + width / 2) * r + 1, bottom: (y + height / 2) * r + 1 };
}

function assertInside(dark, box, what) {
  const inside = dark.left >= box.left && dark.right <= box.right && dark.top >= box.top && dark.bottom <= box.bottom;
  assert.ok(inside, `${what} leaves its box: ${JSON.stringify({ dark, box })}`);
}

// Centred, and places where edges rounded to the nearest dot broke a 203 dpi read-back.
const PLACES = [CENTRE.x, 100, 100.3, 120.7];

const SYMBOLS = [
  ['CODE128', 'barcode', code128, 'CODE-128:123456789'],
  ['EAN13', 'barcode', ean13, 'EAN-13:1234567890128'],
  ['QR code', 'qrcode', qrCode, 'QR-Code:https://tiklon.app'],
];

/** Prints the symbol at each place and resolution and reads it back; it must also stay inside its box. */
async function assertReadsBack(t, [name, type, fields, expected], places, dpis) {
  const page = await labelWith(t, type, fields);
  for (const x of places) {
    await moveTo(page, x);
    for (const dpi of dpis) {
      const what = `${name} at x = ${x}, ${dpi} dpi`;
      const print = await thresholdedPrint(page, dpi, fields.y);
      assert.deepEqual(await readBack(print.url), [expected], what);
      assertInside(print.dark, boxInDots({ ...fields, x }, dpi), what);
    }
  }
}

export const tests = {
  ...Object.fromEntries(
    SYMBOLS.flatMap((symbol) => [
      [
        `a ${symbol[0]} at its sidebar size reads back from a 203 dpi print wherever it stands, inside its box`,
        (t) => assertReadsBack(t, symbol, PLACES, [203]),
      ],
      [`a ${symbol[0]} at its sidebar size reads back from 300 and 600 dpi prints`, (t) => assertReadsBack(t, symbol, [CENTRE.x], [300, 600])],
    ]),
  ),

  'printed barcodes give every module the same whole number of dots': async (t) => {
    for (const fields of [code128, ean13]) {
      const page = await labelWith(t, 'barcode', fields);
      for (const dpi of DPIS) {
        const lengths = runs((await thresholdedPrint(page, dpi, fields.y)).row);
        const module = Math.min(...lengths);
        // At 203 dpi these modules are one dot, which any run is a multiple of; above it they are wider.
        if (dpi > 203) assert.ok(module >= 2, `${fields.format} at ${dpi} dpi: ${module}-dot modules`);
        assert.deepEqual(lengths.filter((n) => n % module !== 0), [], `${fields.format} at ${dpi} dpi, ${module}-dot modules: ${lengths}`);
      }
      await page.close();
    }
  },

  'a barcode turned a quarter turn prints whole dots too and reads back at 203 dpi': async (t) => {
    const page = await labelWith(t, 'barcode', { ...ean13, rotation: 90 });
    const print = await thresholdedPrint(page, 203, ean13.y);
    assert.deepEqual(await readBack(print.url), ['EAN-13:1234567890128']);
    assertInside(print.dark, boxInDots({ ...ean13, width: ean13.height, height: ean13.width }, 203), 'the turned EAN13');
  },

  'a barcode far larger than the label prints the part on it in whole dots': async (t) => {
    // 4,000 px a side at 600 dpi would be a bitmap of 25,000 dots a side, far past what a canvas holds.
    const fields = { ...code128, width: 4000, height: 4000, text: 'TIKLON-'.repeat(14) };
    const page = await labelWith(t, 'barcode', fields);
    // The runs the label's edges cut are left out.
    const lengths = runs((await thresholdedPrint(page, 600, fields.y)).row).slice(1, -1);
    const module = Math.min(...lengths);
    assert.ok(lengths.length > 10 && module >= 20, `${module}-dot modules in ${lengths.length} runs`);
    assert.deepEqual(lengths.filter((n) => n % module !== 0), [], `${module}-dot modules: ${lengths}`);
  },

  'without whole-pixel barcodes an image stretches the picture over the box, as the canvas does': async (t) => {
    const page = await labelWith(t, 'barcode', ean13);
    const spans = [];
    for (const wholePixelBarcodes of [true, false]) {
      const url = await page.evaluate((whole) => window.__tiklonLabelImage({ pixelRatio: 600 / 96, wholePixelBarcodes: whole }), wholePixelBarcodes);
      const { width, data: row } = await pictureData(page, url, { y: Math.round(ean13.y * 6.25), height: 1 });
      const dark = [];
      for (let x = 0; x < width; x++) if (row[x * 4 + 3] > 128) dark.push(x);
      spans.push(dark[dark.length - 1] - dark[0] + 1);
    }
    const [whole, stretched] = spans;
    // 80 px at 600 dpi is 500 dots; the bars of the stretched picture span nearly all of it.
    assert.ok(stretched > 440 && whole < stretched, `whole-pixel ${whole}, stretched ${stretched}`);
  },
};
