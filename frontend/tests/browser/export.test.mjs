// The export dialog in the editor: each kind of file through the (fake) save dialog and file write.
import assert from 'node:assert/strict';
import { bridgeCalls, rejectWith } from './fakeBridge.mjs';
import { design, openEditor, shape, stageInfo, ui } from './editorPage.mjs';
import { eventually, imagePixels, lookAt, storedRecord } from './helpers.mjs';

// The save dialog answers what the test put in window.__saveAnswer (a path, or null for Cancel).
const bridge = {
  handlers: {
    'plugin:dialog|save': () => (window.__saveAnswer === undefined ? '/exports/label' : window.__saveAnswer),
  },
};

// A red filled square in the label's left half, a hidden blue one on the right.
const SHAPES = [
  shape('rectangle', 'red', { x: 40, y: 56, width: 40, height: 40, fill: '#ff0000', stroke: '#ff0000' }),
  shape('rectangle', 'hidden', { x: 180, y: 56, width: 40, height: 40, fill: '#0000ff', visible: false }),
];

async function openExport(t, options = {}) {
  const page = await openEditor(t, { shapes: SHAPES, bridge, ...options });
  await showExportDialog(page);
  return page;
}

/** As the header's Export button does. */
async function showExportDialog(page) {
  await ui(page, (u) => u.openExportDialog());
  await page.getByRole('dialog', { name: 'Export Design' }).waitFor();
  return page;
}

async function choose(page, { format, dpi, background }) {
  const dialog = page.getByRole('dialog', { name: 'Export Design' });
  if (format) await dialog.getByRole('radio', { name: format }).click();
  if (dpi) await dialog.getByRole('radio', { name: `${dpi} DPI` }).click();
  if (background !== undefined) {
    const toggle = dialog.getByRole('switch');
    if ((await toggle.getAttribute('aria-checked')) !== String(background)) await toggle.click();
  }
}

const calls = async (page, cmd) => (await bridgeCalls(page)).filter((c) => c.cmd === cmd);

/** The dialog's own Export button (the header has one of the same name). */
const exportButton = (page) =>
  page.getByRole('dialog', { name: 'Export Design' }).getByRole('button', { name: 'Export', exact: true });

/**
 * Presses Export and waits until the file is written and confirmed; answers the save dialog's options,
 * the path and bytes written, and the confirmation (read at once: the toast goes after 2 s).
 */
async function exportFile(page) {
  await exportButton(page).click();
  const toast = await page.locator('.swal2-toast .swal2-title').textContent();
  const [write] = await calls(page, 'plugin:fs|write_file');
  const [dialog] = await calls(page, 'plugin:dialog|save');
  return { options: dialog.payload.options, path: decodeURIComponent(write.headers.path), bytes: write.payload.bytes, toast };
}

// Found by its markup: while an alert is up, the page's other content is hidden from assistive technology.
const exportPanel = (page) => page.locator('[role="dialog"][aria-labelledby="export-dialog-title"]');

const NAME = /^(.+)-(\d+)dpi-(\d{4}-\d\d-\d\d)\.(\w+)$/;
const today = () => new Date().toISOString().slice(0, 10);

// Points as fractions of the image: inside the red square, the label's empty middle, its corner.
const RED_SQUARE = [40 / 226.77, 56 / 113.39];
const EMPTY = [0.5, 0.5];
const HIDDEN_SQUARE = [180 / 226.77, 56 / 113.39];
const CORNER = [0.005, 0.01];

export const tests = {
  'a PNG at 600 dpi of a 60 × 30 mm label is 1417 × 708 pixels, shapes only, hidden ones left out': async (t) => {
    const page = await openExport(t);
    const before = await stageInfo(page);
    await choose(page, { format: 'PNG Image', dpi: 600, background: false });
    const { options, path, bytes, toast } = await exportFile(page);

    assert.equal(toast, 'Design successfully exported as PNG (600 DPI)!');
    assert.deepEqual(options.filters, [{ name: 'PNG Image', extensions: ['png'] }]);
    assert.deepEqual(NAME.exec(options.defaultPath).slice(1), ['rectangle_60x30', '600', today(), 'png']);
    assert.equal(path, '/exports/label');
    const png = await imagePixels(page, bytes, [RED_SQUARE, EMPTY, HIDDEN_SQUARE, CORNER]);
    assert.deepEqual([png.width, png.height], [1417, 708]);
    assert.deepEqual(png.pixels, [[255, 0, 0, 255], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0]]);

    assert.deepEqual(await storedRecord(page, 'exportSettings'), { format: 'png', dpi: 600, includeBackground: false });
    assert.equal(await exportPanel(page).count(), 0);
    // The canvas is back as it was: zoom, place, and its guides drawn.
    assert.deepEqual(await stageInfo(page), before);
    const visible = await page.evaluate(() =>
      window.Konva.stages[0].getLayers()[0].getChildren().filter((n) => n.visible()).map((n) => n.id()),
    );
    assert.ok(visible.includes('canvas-background') && visible.includes('canvas-grid'), `visible after: ${visible}`);
  },

  ...Object.fromEntries(
    [
      ['rectangle', 'opaque white', [479, 239], [255, 255, 255, 255]],
      ['circle', 'a white disc with transparent corners', [479, 479], [0, 0, 0, 0]],
    ].map(([labelType, look, size, corner]) => [
      `with the background a ${labelType} label is ${look}`,
      async (t) => {
        // A 60 mm circle, or the 60 × 30 mm rectangle.
        const height = labelType === 'circle' ? 60 : 30;
        const page = await openExport(t, {
          labelType,
          beforeLoad: (p) => p.addInitScript((h) => (window.__labelDefaults.labelHeight = h), height),
        });
        await choose(page, { format: 'PNG Image', dpi: 203, background: true });
        const { bytes } = await exportFile(page);
        const png = await imagePixels(page, bytes, [EMPTY, CORNER]);
        assert.deepEqual([png.width, png.height], size);
        assert.deepEqual(png.pixels, [[255, 255, 255, 255], corner]);
      },
    ]),
  ),

  'a PDF is one page of the label in points with the image over it': async (t) => {
    const page = await openExport(t);
    await choose(page, { format: 'PDF Document', dpi: 300 });
    const { options, bytes, toast } = await exportFile(page);
    assert.equal(toast, 'Design successfully exported as PDF (300 DPI)!');
    assert.deepEqual(options.filters, [{ name: 'PDF Document', extensions: ['pdf'] }]);
    assert.deepEqual(NAME.exec(options.defaultPath).slice(1), ['rectangle_60x30', '300', today(), 'pdf']);
    const text = Buffer.from(bytes).toString('latin1');
    assert.ok(text.startsWith('%PDF-'), 'a PDF');
    assert.equal(text.match(/\/Type \/Page\b/g).length, 1, 'one page');
    const box = /\/MediaBox \[0 0 ([\d.]+) ([\d.]+)\]/.exec(text).slice(1).map(Number);
    assert.ok(Math.abs(box[0] - 170.079) < 0.01 && Math.abs(box[1] - 85.039) < 0.01, `page ${box}`);
    assert.match(text, /\/Subtype \/Image/);
    assert.match(text, /\/Width 708\b/);
  },

  'the JSON design file holds every shape, the label and the file identity, pretty-printed': async (t) => {
    const page = await openExport(t);
    await page.evaluate(() => Object.assign(window, { labelName: 'Lot 4/5: "A"', labelMargin: 1.5 }));
    await choose(page, { format: 'JSON Data', dpi: 300 });
    const { options, bytes, toast } = await exportFile(page);
    assert.equal(toast, 'Design successfully exported as JSON!');
    assert.deepEqual(options.filters, [{ name: 'JSON File', extensions: ['json'] }]);
    // The name's characters that a file name may not hold are replaced; the resolution is in the name too.
    assert.deepEqual(NAME.exec(options.defaultPath).slice(1), ['Lot 4_5_ _A_', '300', today(), 'json']);
    const text = new TextDecoder().decode(new Uint8Array(bytes));
    assert.ok(text.startsWith('{\n  "className": "Stage",\n  "attrs": {\n'), text.slice(0, 60));
    const file = JSON.parse(text);
    assert.deepEqual(Object.keys(file), ['className', 'attrs', 'children', 'designSize', 'labelProperties', 'exportInfo']);
    assert.deepEqual(file.children[0].children.map((n) => [n.attrs.id, n.attrs.visible]), [['red', true], ['hidden', false]]);
    assert.deepEqual(file.labelProperties, {
      designKey: '', name: 'Lot 4/5: "A"', templateId: 0, labelWidth: 60, labelHeight: 30, labelType: 'rectangle', margin: 1.5,
    });
    assert.equal(file.exportInfo.format, 'Tiklon Design File');
    assert.equal(file.exportInfo.version, '1.1');
    assert.ok(Math.abs(Date.parse(file.exportInfo.exportedAt) - Date.now()) < 60_000);
    const shapes = await design(page, (d) => d.shapes);
    assert.deepEqual(file.children[0].children.map((n) => n.attrs), shapes);
  },

  'the proposed name fits 255 bytes, hides no file and reads in its order; a lone surrogate fails no export': async (t) => {
    const page = await openExport(t);
    const bytes = (text) => Buffer.byteLength(text, 'utf8');
    // The name, what the proposal keeps of it (of 10,000 letters, as many as leave room for the rest),
    // and the formats tried: the name reaches the save dialog alike in each.
    const names = [
      ['x'.repeat(10_000), /^x+$/, ['PNG Image', 'JSON Data']],
      ['../../x', '_._.._x', ['JSON Data']],
      ['Box \u202Egnp.exe', 'Box _gnp.exe', ['JSON Data']],
      ['Box\ud800', 'Box\ufffd', ['PNG Image', 'PDF Document', 'JSON Data']],
    ];
    for (const [name, kept, formats] of names) {
      for (const format of formats) {
        await page.evaluate((n) => (window.labelName = n), name);
        await choose(page, { format, dpi: 600 });
        await exportButton(page).click();
        // Written, and confirmed: the toast of the export before may still be up.
        await eventually(async () => assert.equal((await calls(page, 'plugin:fs|write_file')).length, 1, `${format} of ${name.slice(0, 12)}`));
        await page.locator('.swal2-toast .swal2-title', { hasText: 'Design successfully exported as' }).waitFor();
        const [{ payload: { options } }] = await calls(page, 'plugin:dialog|save');
        if (kept instanceof RegExp) {
          assert.match(NAME.exec(options.defaultPath)[1], kept);
          assert.equal(bytes(options.defaultPath), 255);
        } else {
          assert.equal(NAME.exec(options.defaultPath)[1], kept);
        }
        await page.evaluate(() => window.__TIKLON_FAKE__.state.calls.splice(0));
        await showExportDialog(page);
      }
    }
  },

  'cancelling the save dialog writes nothing, says nothing and keeps the dialog with its choices': async (t) => {
    const page = await openExport(t);
    await page.evaluate(() => (window.__saveAnswer = null));
    await choose(page, { format: 'PDF Document', dpi: 600, background: true });
    await exportButton(page).click();
    await eventually(async () => assert.equal((await calls(page, 'plugin:dialog|save')).length, 1));
    await eventually(async () => assert.equal(await exportButton(page).isEnabled(), true));
    assert.deepEqual(await calls(page, 'plugin:fs|write_file'), []);
    assert.equal(await page.locator('.swal2-container').count(), 0);
    assert.equal(await storedRecord(page, 'exportSettings'), null);
    const dialog = page.getByRole('dialog', { name: 'Export Design' });
    assert.equal(await dialog.getByRole('radio', { name: 'PDF Document' }).getAttribute('aria-checked'), 'true');

    // Closing keeps the choices for the next showing, still without storing them.
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    assert.equal(await dialog.count(), 0);
    await showExportDialog(page);
    assert.equal(await dialog.getByRole('radio', { name: '600 DPI' }).getAttribute('aria-checked'), 'true');
    assert.equal(await dialog.getByRole('switch').getAttribute('aria-checked'), 'true');
    assert.equal(await storedRecord(page, 'exportSettings'), null);
  },

  'a failed write shows "Export Failed", stores nothing and leaves the dialog open': async (t) => {
    const page = await openExport(t, {
      bridge: { handlers: { ...bridge.handlers, 'plugin:fs|write_file': rejectWith('forbidden path: /exports/label') } },
    });
    const errors = [];
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    await exportButton(page).click();
    await page.locator('.swal2-popup .swal2-title', { hasText: 'Export Failed' }).waitFor();
    assert.equal(await page.locator('.swal2-html-container').textContent(), 'Failed to export design! Please try again.');
    assert.ok(errors.some((e) => e.startsWith('Export error:')), errors.join('\n'));
    assert.equal(await storedRecord(page, 'exportSettings'), null);
    assert.equal(await exportPanel(page).count(), 1);
    assert.equal(await exportPanel(page).getByText('Export', { exact: true }).isEnabled(), true);
  },

  'stored choices are read when the editor starts; Escape and a click beside the panel keep it open': async (t) => {
    const page = await openExport(t, {
      beforeLoad: (p) => p.addInitScript(() => localStorage.setItem('exportSettings', '{"format":"json","dpi":300,"includeBackground":true}')),
    });
    const dialog = page.getByRole('dialog', { name: 'Export Design' });
    assert.equal(await dialog.getByRole('radio', { name: 'JSON Data' }).getAttribute('aria-checked'), 'true');
    assert.equal(await dialog.getByRole('radio', { name: '300 DPI' }).getAttribute('aria-checked'), 'true');
    await lookAt(page, 'export-dialog');
    await page.keyboard.press('Escape');
    await page.mouse.click(5, 400);
    assert.equal(await dialog.count(), 1);
    await dialog.getByRole('button', { name: 'Close' }).click();
    assert.equal(await dialog.count(), 0);
  },
};
