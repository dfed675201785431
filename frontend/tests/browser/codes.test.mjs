// Barcodes and QR codes on the canvas: their pictures, the placeholder for values they cannot encode,
// and when a picture is made again.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { canvasPixel, design, nextFrames, openEditor, shape } from './editorPage.mjs';
import { eventually } from './helpers.mjs';

const run = promisify(execFile);
const code = (format, id, text, fields = {}) =>
  shape('barcode', id, { strokeWidth: 0, width: 110, height: 50, fontSize: 9, format, text, ...fields });

/** The loaded picture of each node: whether it has loaded, and the node's image object's source kind. */
function pictures(page, ids) {
  return page.evaluate(
    (ids) =>
      ids.map((id) => {
        const image = window.Konva.stages[0].findOne(`#${id}`)?.image();
        return image?.complete && image.naturalWidth > 0;
      }),
    ids,
  );
}

/** What zbarimg reads in the label image at 300 dpi, one "TYPE:value" per symbol, sorted. */
async function readLabel(page) {
  const url = await page.evaluate(() => window.__tiklonLabelImage({ pixelRatio: 300 / 96, opaqueWhite: true }));
  const dir = await mkdtemp(join(tmpdir(), 'tiklon-codes-'));
  try {
    const file = join(dir, 'label.png');
    await writeFile(file, Buffer.from(url.split(',')[1], 'base64'));
    const { stdout } = await run('zbarimg', ['-q', file]).catch((e) => (e.code === 4 ? { stdout: '' } : Promise.reject(e)));
    return stdout.split('\n').filter(Boolean).sort();
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

export const tests = {
  'barcodes of several formats and a QR code draw symbols that read back; a refused value draws the placeholder': async (t) => {
    // A 60 × 30 mm label is 226.8 × 113.4 px.
    const shapes = [
      code('CODE128', 'c128', 'Tiklon-42', { x: 60, y: 28 }),
      code('EAN13', 'ean', '590123412345', { x: 170, y: 28 }),
      code('CODE39', 'c39', 'abc-12', { x: 60, y: 85, width: 100 }),
      shape('qrcode', 'qr', { strokeWidth: 0, x: 150, y: 85, width: 45, height: 45, text: 'https://tiklon.app' }),
      code('EAN13', 'bad', '1234567890123', { x: 205, y: 85, width: 30, height: 30, stroke: '#ff0000' }),
    ];
    const page = await openEditor(t, { shapes });
    const ids = shapes.map((s) => s.id);
    await eventually(async () => assert.deepEqual(await pictures(page, ids), ids.map(() => true)));
    await nextFrames(page);

    assert.deepEqual(await canvasPixel(page, { x: 205, y: 85 }), [255, 0, 0, 255], 'the placeholder is a solid box in the stroke colour');
    assert.deepEqual(await readLabel(page), [
      'CODE-128:Tiklon-42',
      'CODE-39:ABC-12',
      'EAN-13:5901234123457',
      'QR-Code:https://tiklon.app',
    ]);

    // The next change of the value tries again: red bars with the white label between them.
    await design(page, (d) => d.updateShapes([{ id: 'bad', props: { text: '1234567890128' } }]));
    await eventually(async () => {
      const row = await Promise.all(Array.from({ length: 30 }, (_, i) => canvasPixel(page, { x: 190.5 + i, y: 80 })));
      assert.ok(row.some(([r, g]) => r === 255 && g === 0) && row.some(([r, g]) => r === 255 && g === 255), 'bars and spaces');
    });
  },

  'a picture is made again when a field it shows changes, not when the shape moves': async (t) => {
    const page = await openEditor(t, { shapes: [code('CODE128', 'c', '12345', { x: 100, y: 50 })] });
    await eventually(async () => assert.deepEqual(await pictures(page, ['c']), [true]));
    const mark = () => page.evaluate(() => (window.Konva.stages[0].findOne('#c').image().__seen = true));
    const same = () => page.evaluate(() => window.Konva.stages[0].findOne('#c').image().__seen === true);
    await mark();
    await design(page, (d) => d.updateShapes([{ id: 'c', props: { x: 120, y: 60, rotation: 30 } }]));
    await nextFrames(page);
    assert.equal(await same(), true, 'moved and turned: the same picture');
    await design(page, (d) => d.updateShapes([{ id: 'c', props: { text: '67890' } }]));
    await eventually(async () => assert.equal(await same(), false, 'a new value: a new picture'));
  },

  'undos and redos back through resizes show each code the picture of its size at once, the one made for it': async (t) => {
    const shapes = [
      code('CODE128', 'bar', '12345', { x: 70, y: 40 }),
      shape('qrcode', 'qr', { strokeWidth: 0, x: 170, y: 60, width: 40, height: 40, text: 'tiklon' }),
    ];
    const page = await openEditor(t, { shapes });
    const ids = shapes.map((s) => s.id);
    const loaded = () => eventually(async () => assert.deepEqual(await pictures(page, ids), [true, true]));
    /** Marks each code's picture with `name`; answers the names the pictures shown have and the label's image. */
    const mark = (name) =>
      page.evaluate(([ids, name]) => ids.forEach((id) => (window.Konva.stages[0].findOne(`#${id}`).image().__size ??= name)), [ids, name]);
    const shown = () =>
      page.evaluate(
        (ids) => ({
          sizes: ids.map((id) => window.Konva.stages[0].findOne(`#${id}`).image().__size),
          image: window.__tiklonLabelImage({ pixelRatio: 2, wholePixelBarcodes: false }),
        }),
        ids,
      );
    /** Resizes both codes by `factor` (and turns them by `turn`) and answers what shows once each new picture has loaded. */
    const resized = async (factor, turn, name) => {
      await design(
        page,
        (d, [factor, turn]) =>
          d.updateShapes(
            d.shapes.map((s) => ({ id: s.id, props: { width: s.width * factor, height: s.height * factor, rotation: s.rotation + turn } })),
          ),
        [factor, turn],
      );
      await eventually(async () => assert.deepEqual((await shown()).sizes, [undefined, undefined], `${name}: new pictures`));
      await loaded();
      await mark(name);
      return shown();
    };
    await loaded();
    await mark('first');
    // A turn by the transformer writes sizes a hair off the ones before.
    const steps = [await shown(), await resized(1.5, 0, 'resized'), await resized(1 + 1e-12, 90, 'turned')];
    // No wait for a picture to load: the kept ones are shown in the render of each undo and redo.
    for (const before of [steps[1], steps[0]]) {
      await design(page, (d) => d.history.undo());
      assert.deepEqual(await shown(), before);
    }
    for (const after of [steps[1], steps[2]]) {
      await design(page, (d) => d.history.redo());
      assert.deepEqual(await shown(), after);
    }
  },
};
