// The print dialog in the editor against the fake bridge: printers and their resolution, the settings
// it keeps, the image and request it sends, and what it does when the print system fails.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { bridgeCalls, heldCount, holdNext, rejectWith, releaseHeld } from './fakeBridge.mjs';
import { design, openEditor, shape, stageInfo, ui } from './editorPage.mjs';
import { answerDecode, colourPictures, eventually, heldDecodes, holdDecodes, imagePixels, storedRecord } from './helpers.mjs';

const PRINTERS = ['Office Laser', 'Zebra ZD421 Label', 'Shelf Thermal 80mm'];

// Each printer's own resolution as get_printer_dpi answers it; none for the office printer.
function printerDpi({ printerName }) {
  return { 'Zebra ZD421 Label': 203, 'Shelf Thermal 80mm': 406 }[printerName] ?? null;
}

const bridge = (handlers = {}) => ({
  handlers: {
    list_printers: PRINTERS,
    get_printer_dpi: printerDpi,
    ...handlers,
  },
});

// A black square in the label's left half, a hidden one in its right half.
const SHAPES = [
  shape('rectangle', 'ink', { x: 40, y: 56, width: 40, height: 40, fill: '#000000', stroke: '#000000' }),
  shape('rectangle', 'hidden', { x: 180, y: 56, width: 40, height: 40, fill: '#000000', visible: false }),
];
// Points as fractions of the image: inside the square, the empty middle, the hidden square, a corner.
const INK = [40 / 226.77, 56 / 113.39];
const EMPTY = [0.5, 0.5];
const HIDDEN = [180 / 226.77, 56 / 113.39];
const CORNER = [0.002, 0.004];

const panel = (page) => page.getByRole('dialog', { name: 'Print Label' });
/** The footer's button, "Print" or "Printing..." (the printer and protocol fields' names start alike). */
const printButton = (page) => panel(page).getByRole('button', { name: /^Print(ing\.\.\.)?$/ });
const calls = async (page, cmd) => (await bridgeCalls(page)).filter((c) => c.cmd === cmd);

async function openPrint(t, { handlers, storage, shapes = SHAPES } = {}) {
  const page = await openEditor(t, { shapes, bridge: bridge(handlers), beforeLoad: storage && ((p) => seed(p, storage)) });
  await showPrintDialog(page);
  return page;
}

function seed(page, storage) {
  return page.addInitScript((entries) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, JSON.stringify(v));
  }, storage);
}

/** As the header's Print button does. */
async function showPrintDialog(page) {
  await ui(page, (u) => u.openPrintDialog());
  await panel(page).waitFor();
}

async function choose(page, label, option) {
  await panel(page).getByLabel(label, { exact: true }).click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

const chosenText = (page, label) => panel(page).getByLabel(label, { exact: true }).textContent();

/** Waits for the preview image and answers its data URL. */
async function previewImage(page) {
  const img = panel(page).getByRole('img', { name: 'preview' });
  await img.waitFor();
  return img.getAttribute('src');
}

/** Presses Print and waits until its request has been answered one way or the other; answers the request. */
async function pressPrint(page) {
  const before = (await calls(page, 'print_label_protocol')).length;
  await printButton(page).click();
  const sent = await eventually(async () => {
    const all = await calls(page, 'print_label_protocol');
    assert.equal(all.length, before + 1, 'no request sent');
    return all[before].payload.payload;
  });
  // Done when the dialog has closed or its button reads "Print" again.
  await eventually(async () => {
    assert.ok((await panel(page).count()) === 0 || (await printButton(page).textContent()) === 'Print', 'still printing');
  });
  return sent;
}

const alertText = async (page) => ({
  title: await page.locator('.swal2-title').textContent(),
  text: await page.locator('.swal2-html-container').textContent(),
});

const WHITE = [255, 255, 255, 255];
const BLACK = [0, 0, 0, 255];

export const tests = {
  'the first start stores the defaults at once; the first showing lists the printers and keeps the first': async (t) => {
    const page = await openEditor(t, { shapes: SHAPES, bridge: bridge() });
    assert.deepEqual(await storedRecord(page, 'printSettings'), {
      printerName: '', protocol: 'windows_printing', dpi: 203, copies: 1, offsetX: 0, offsetY: 0, rotate90: false, printDepth: 12,
    });
    assert.deepEqual(await calls(page, 'list_printers'), [], 'nothing asked before the dialog is shown');

    await showPrintDialog(page);
    await eventually(async () => assert.equal(await chosenText(page, 'Printer'), 'Office Laser'));
    assert.equal((await storedRecord(page, 'printSettings')).printerName, 'Office Laser');
    assert.deepEqual((await calls(page, 'get_printer_dpi')).map((c) => c.payload), [{ printerName: 'Office Laser' }]);
    // The office printer reports no resolution: the choice stays free.
    assert.equal(await panel(page).getByLabel('DPI', { exact: true }).isDisabled(), false);
    await panel(page).getByLabel('Printer', { exact: true }).click();
    assert.deepEqual(await page.getByRole('option').allTextContents(), PRINTERS);
    await page.keyboard.press('Escape');
    assert.equal(await chosenText(page, 'Print Protocol'), 'Windows Printing (GDI)');

    const url = await previewImage(page);
    const image = await imagePixels(page, url, [INK, EMPTY, HIDDEN, CORNER]);
    assert.deepEqual([image.width, image.height], [479, 239]);
    assert.deepEqual(image.pixels, [BLACK, WHITE, WHITE, WHITE], 'the square, white where the grid and the hidden square are');

    if (process.env.BROWSER_TEST_SCREENSHOTS) {
      await page.screenshot({ path: join(process.env.BROWSER_TEST_SCREENSHOTS, 'print-dialog-chromium.png') });
    }
  },

  'Print sends the label at the printer language, resolution and settings chosen, then closes': async (t) => {
    const page = await openPrint(t);
    const before = await stageInfo(page);
    await choose(page, 'Printer', 'Zebra ZD421 Label');
    await eventually(async () => assert.equal(await panel(page).getByLabel('DPI', { exact: true }).isDisabled(), true));
    await choose(page, 'Print Protocol', 'ZPL Protocol');
    await choose(page, 'Print Depth', 'High');
    await panel(page).getByLabel('Copies').fill('2');
    await panel(page).getByLabel('Left Margin (mm)').fill('-1.5');
    await panel(page).getByLabel('Top Margin (mm)').fill('2.25');
    await panel(page).getByRole('switch', { name: 'Rotate 90°' }).click();

    const payload = await pressPrint(page);
    assert.deepEqual(Object.keys(payload), [
      'printerName', 'imageData', 'width', 'height', 'offsetX', 'offsetY', 'copies', 'dpi', 'protocol', 'rotate90', 'printDepth',
    ]);
    const { imageData, ...rest } = payload;
    assert.deepEqual(rest, {
      printerName: 'Zebra ZD421 Label', width: 60, height: 30, offsetX: -1.5, offsetY: 2.25, copies: 2, dpi: 203, protocol: 'ZPL',
      rotate90: true, printDepth: 15,
    });
    assert.match(imageData, /^data:image\/png;base64,/);
    const image = await imagePixels(page, imageData, [INK, EMPTY, HIDDEN]);
    assert.deepEqual([image.width, image.height], [479, 239], 'the image is not turned: the printer does that');
    assert.deepEqual(image.pixels, [BLACK, WHITE, WHITE]);

    assert.equal(await page.locator('.swal2-toast .swal2-title').textContent(), 'Print job sent successfully');
    await eventually(async () => assert.equal(await panel(page).count(), 0));
    assert.equal(await ui(page, (u) => u.isPrintDialogOpen), false);
    assert.deepEqual(await stageInfo(page), before, 'the canvas is back as it was');
    assert.deepEqual(await storedRecord(page, 'printSettings'), {
      printerName: 'Zebra ZD421 Label', protocol: 'ZPL', dpi: 203, copies: 2, offsetX: -1.5, offsetY: 2.25, rotate90: true, printDepth: 15,
    });
  },

  'copies are sent whole: 1.5 prints one, an empty field one, 0 one': async (t) => {
    const page = await openPrint(t);
    await eventually(async () => assert.equal(await chosenText(page, 'Printer'), 'Office Laser'));
    const sent = [];
    for (const typed of ['1.5', '', '0', '3.9']) {
      await showPrintDialog(page);
      await panel(page).getByLabel('Copies').fill(typed);
      sent.push((await pressPrint(page)).copies);
      await eventually(async () => assert.equal(await panel(page).count(), 0));
    }
    assert.deepEqual(sent, [1, 1, 1, 3]);
  },

  'a printer at 406 dpi locks the resolution to it and draws the image again; one without unlocks and keeps it': async (t) => {
    const page = await openPrint(t);
    await choose(page, 'Printer', 'Shelf Thermal 80mm');
    const dpi = panel(page).getByLabel('DPI', { exact: true });
    await eventually(async () => assert.equal(await chosenText(page, 'DPI'), '406'));
    assert.equal(await dpi.isDisabled(), true);
    await eventually(async () => {
      const image = await imagePixels(page, await previewImage(page), []);
      assert.deepEqual([image.width, image.height], [959, 479]);
    });

    await choose(page, 'Printer', 'Office Laser');
    await eventually(async () => assert.equal(await dpi.isDisabled(), false));
    // 406 is no longer a choice, yet it stands until another is picked.
    assert.equal(await chosenText(page, 'DPI'), 'Select an option');
    assert.equal((await pressPrint(page)).dpi, 406);
    await showPrintDialog(page);
    await dpi.click();
    assert.deepEqual(await page.getByRole('option').allTextContents(), ['203', '300', '600']);
    await page.getByRole('option', { name: '300' }).click();
    const payload = await pressPrint(page);
    assert.equal(payload.dpi, 300);
    const image = await imagePixels(page, payload.imageData, []);
    assert.deepEqual([image.width, image.height], [708, 354]);
  },

  'a printer that went away gives "Print Failed" with the native text, and the dialog stays usable': async (t) => {
    const gone = "Failed to open printer 'Zebra ZD421 Label' (Error code: 0x709)";
    const page = await openPrint(t, {
      handlers: {
        print_label_protocol: ({ payload }) =>
          payload.printerName === 'Zebra ZD421 Label' ? { __reject: "Failed to open printer 'Zebra ZD421 Label' (Error code: 0x709)" } : null,
      },
    });
    await choose(page, 'Printer', 'Zebra ZD421 Label');
    await choose(page, 'Print Protocol', 'TSPL Protocol');
    await pressPrint(page);
    assert.deepEqual(await alertText(page), { title: 'Print Failed', text: gone });
    await page.getByRole('button', { name: 'OK' }).click();
    // The alert hides the page from assistive technology until it has gone: then the dialog is there again.
    await page.locator('.swal2-container').waitFor({ state: 'detached' });
    assert.equal(await panel(page).count(), 1, 'still open');
    assert.equal(await chosenText(page, 'Print Protocol'), 'TSPL Protocol');
    assert.equal(await printButton(page).isEnabled(), true);

    // Another printer prints.
    await choose(page, 'Printer', 'Office Laser');
    await pressPrint(page);
    assert.equal(await page.locator('.swal2-toast .swal2-title').textContent(), 'Print job sent successfully');
  },

  'a stored printer no longer installed stays chosen and goes to the native side, which refuses it': async (t) => {
    const page = await openPrint(t, {
      storage: { printSettings: { printerName: 'Old Printer', protocol: 'EPL', dpi: 300, printDepth: 9 } },
      handlers: { print_label_protocol: rejectWith("Failed to open printer 'Old Printer' (Error code: 0x709)") },
    });
    await eventually(async () => assert.ok((await calls(page, 'list_printers')).length > 0));
    assert.equal(await chosenText(page, 'Printer'), 'Select Printer');
    assert.equal(await chosenText(page, 'Print Depth'), 'Select an option');
    const payload = await pressPrint(page);
    assert.deepEqual([payload.printerName, payload.protocol, payload.dpi, payload.printDepth], ['Old Printer', 'EPL', 300, 9]);
    assert.deepEqual(await alertText(page), { title: 'Print Failed', text: "Failed to open printer 'Old Printer' (Error code: 0x709)" });
  },

  'a printer list that cannot be had gives its alert and keeps the list it had': async (t) => {
    const page = await openPrint(t, {
      handlers: {
        list_printers: () =>
          window.__listFails ? { __reject: 'WMI Error: the print server does not answer' } : ['Office Laser', 'Zebra ZD421 Label'],
      },
    });
    await eventually(async () => assert.equal(await chosenText(page, 'Printer'), 'Office Laser'));
    await page.evaluate(() => (window.__listFails = true));
    await panel(page).getByRole('button', { name: 'Refresh Printer List' }).click();
    await page.locator('.swal2-popup').waitFor();
    assert.deepEqual(await alertText(page), { title: 'Failed to Load Printers', text: 'Could not retrieve printer list from system' });
    await page.getByRole('button', { name: 'OK' }).click();
    await panel(page).getByLabel('Printer', { exact: true }).click();
    assert.deepEqual(await page.getByRole('option').allTextContents(), ['Office Laser', 'Zebra ZD421 Label']);
  },

  'a resolution answered for a printer no longer chosen is dropped': async (t) => {
    const page = await openPrint(t);
    await eventually(async () => assert.equal(await chosenText(page, 'Printer'), 'Office Laser'));
    await holdNext(page, 'get_printer_dpi');
    await choose(page, 'Printer', 'Shelf Thermal 80mm');
    await eventually(async () => assert.equal(await heldCount(page, 'get_printer_dpi'), 1));
    await choose(page, 'Printer', 'Office Laser');
    await eventually(async () => assert.equal((await calls(page, 'get_printer_dpi')).length, 3));
    await releaseHeld(page, 'get_printer_dpi');
    await page.waitForTimeout(100);
    assert.equal(await chosenText(page, 'DPI'), '203');
    assert.equal(await panel(page).getByLabel('DPI', { exact: true }).isDisabled(), false);
  },

  'closing keeps every choice for the next showing; Escape and the close button close': async (t) => {
    const page = await openPrint(t);
    await choose(page, 'Print Protocol', 'CPCL Protocol');
    await panel(page).getByLabel('Top Margin (mm)').fill('3');
    await page.keyboard.press('Escape');
    await eventually(async () => assert.equal(await panel(page).count(), 0));
    assert.equal(await ui(page, (u) => u.isPrintDialogOpen), false);

    // The design changes meanwhile: the next showing draws it anew.
    await design(page, (d) => d.updateShapes([{ id: 'ink', props: { x: 180 } }]));
    await showPrintDialog(page);
    assert.equal(await chosenText(page, 'Print Protocol'), 'CPCL Protocol');
    assert.equal(await panel(page).getByLabel('Top Margin (mm)').inputValue(), '3');
    const image = await imagePixels(page, await previewImage(page), [INK, HIDDEN]);
    assert.deepEqual(image.pixels, [WHITE, BLACK]);
    await panel(page).getByRole('button', { name: 'Close' }).click();
    await eventually(async () => assert.equal(await panel(page).count(), 0));
  },

  'while a picture decodes the preview waits for it, then shows it as the canvas does, tinted': async (t) => {
    const page = await openEditor(t, { shapes: SHAPES, bridge: bridge(), beforeLoad: holdDecodes });
    const [blue] = await colourPictures(page, ['#0000ff']);
    const picture = shape('image', 'picture', { x: 120, y: 56, width: 40, height: 40, strokeWidth: 0, stroke: '#ff00ff', src: blue });
    await design(page, (d, shapes) => d.loadDesign(shapes), [...SHAPES, picture]);
    await eventually(async () => assert.deepEqual(await heldDecodes(page), [blue]));
    await showPrintDialog(page);
    await panel(page).getByText('Generating Preview...').waitFor();
    assert.equal(await panel(page).getByRole('img', { name: 'preview' }).count(), 0, 'no preview without the picture');
    await answerDecode(page, blue, true);
    const image = await imagePixels(page, await previewImage(page), [INK, [120 / 226.77, 56 / 113.39]]);
    assert.deepEqual(image.pixels, [BLACK, [255, 0, 255, 255]]);
  },

  'Print cannot send twice while a request waits, and reads "Printing..."': async (t) => {
    const page = await openPrint(t);
    await eventually(async () => assert.equal(await chosenText(page, 'Printer'), 'Office Laser'));
    await holdNext(page, 'print_label_protocol');
    const print = printButton(page);
    await print.click();
    await eventually(async () => assert.equal(await print.textContent(), 'Printing...'));
    assert.equal(await print.isDisabled(), true);
    await print.click({ force: true });
    assert.equal((await calls(page, 'print_label_protocol')).length, 1);
    await releaseHeld(page, 'print_label_protocol');
    await page.locator('.swal2-toast').waitFor();
    assert.equal((await calls(page, 'print_label_protocol')).length, 1);
  },
};
