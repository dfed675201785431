// The editor's frame around the canvas: sidebar, header bar with its window buttons, context menu, and
// the unsaved-changes guard on leaving the page.
import assert from 'node:assert/strict';
import { bridgeCalls, bridgeState, fireResized } from './fakeBridge.mjs';
import { design, nextFrames, openEditor, selection, shape, toScreen, ui } from './editorPage.mjs';
import { eventually } from './helpers.mjs';

const button = (page, name) => page.getByRole('button', { name, exact: true });
const menu = (page) => page.getByRole('menu');
const windowCalls = async (page) =>
  (await bridgeCalls(page)).map((c) => c.cmd).filter((cmd) => cmd.startsWith('plugin:window|'));

/** Reloads the page, answering a leave confirmation if one comes; answers whether one came. */
async function reloadAsked(page) {
  let asked = false;
  const onDialog = (dialog) => {
    asked = dialog.type() === 'beforeunload';
    dialog.accept();
  };
  page.on('dialog', onDialog);
  await page.reload();
  page.off('dialog', onDialog);
  return asked;
}

/** The header's Undo and Redo buttons: [undo enabled, redo enabled]. */
async function undoRedoEnabled(page) {
  return [await button(page, 'Undo').isEnabled(), await button(page, 'Redo').isEnabled()];
}

// A fake bridge whose maximised state the test sets through window.__maximized.
const maximizableBridge = {
  handlers: {
    'plugin:window|is_maximized': () => window.__maximized === true,
    'plugin:window|maximize': () => ((window.__maximized = true), null),
    'plugin:window|unmaximize': () => ((window.__maximized = false), null),
  },
};

export const tests = {
  'the sidebar adds each kind at the label centre, sized from the label': async (t) => {
    const page = await openEditor(t);
    for (const name of ['Add Text', 'Add Path Text', 'Add Barcode', 'Add QR Code']) await button(page, name).click();
    // As created (a text's box is fitted to its text afterwards): the history keeps the added records.
    const added = await design(page, (d) =>
      d.history.past.items
        .filter((entry) => entry.command === 'add')
        .map(({ data: [s] }) => [s.type, s.name, s.width, s.height, s.fontSize ?? null, s.x, s.y]),
    );
    const [cx, cy] = [113.38584, 56.69292];
    assert.deepEqual(added, [
      ['text', 'Text 1', 125, 18, 12, cx, cy],
      ['path-text', 'Path Text 1', 80, 80, 12, cx, cy],
      ['barcode', 'Barcode 1', 80, 40, 9, cx, cy],
      ['qrcode', 'QR Code 1', 55, 55, null, cx, cy],
    ]);
    assert.deepEqual(await selection(page), [await design(page, (d) => d.shapes[3].id)]);
    // Each one is drawn on the canvas.
    const drawn = await page.evaluate((ids) => ids.filter((id) => window.Konva.stages[0].findOne('#' + id)).length,
      await design(page, (d) => d.shapes.map((s) => s.id)));
    assert.equal(drawn, 4);
  },

  'the sidebar opens its dialogs, the layer list, and the image chooser': async (t) => {
    const page = await openEditor(t);
    // One at a time: a dialog's backdrop covers the sidebar while it is open.
    for (const [name, flag, close] of [
      ['About', 'isAboutDialogOpen', 'closeAboutDialog'],
      ['Open', 'isOpenDialogOpen', 'closeOpenDialog'],
      ['Add Shape', 'isShapeGalleryOpen', 'closeShapeGallery'],
      ['User Guide', 'isShortcutsHelpOpen', 'closeShortcutsHelp'],
    ]) {
      await button(page, name).click();
      assert.equal(await ui(page, (u, f) => u[f], flag), true, `${name} opens its dialog`);
      await ui(page, (u, c) => u[c](), close);
    }
    await button(page, 'Layers').click();
    assert.equal(await ui(page, (u) => u.activePanel), 'layers');
    // The same file chosen twice opens image processing twice.
    const png = { name: 'dot.png', mimeType: 'image/png', buffer: Buffer.from('89504e470d0a1a0a', 'hex') };
    for (let i = 0; i < 2; i++) {
      const chooser = page.waitForEvent('filechooser');
      await button(page, 'Add Image').click();
      await (await chooser).setFiles(png);
      assert.deepEqual(await ui(page, (u) => [u.isImageProcessingOpen, u.imageProcessingFile?.name]), [true, 'dot.png']);
      await ui(page, (u) => u.closeImageProcessing());
    }
    // Cancelling the chooser opens nothing.
    const chooser = page.waitForEvent('filechooser');
    await button(page, 'Add Image').click();
    await (await chooser).setFiles([]);
    assert.equal(await ui(page, (u) => u.isImageProcessingOpen), false);
  },

  'Undo and Redo are enabled exactly while the history can undo and redo': async (t) => {
    const page = await openEditor(t);
    assert.deepEqual(await undoRedoEnabled(page), [false, false]);
    // QR codes: a new text also records the fitting of its box.
    await button(page, 'Add QR Code').click();
    await button(page, 'Add QR Code').click();
    assert.deepEqual(await undoRedoEnabled(page), [true, false]);
    await button(page, 'Undo').click();
    assert.deepEqual(await undoRedoEnabled(page), [true, true]);
    await button(page, 'Undo').click();
    assert.deepEqual(await undoRedoEnabled(page), [false, true]);
    assert.equal(await design(page, (d) => d.shapes.length), 0);
    await button(page, 'Redo').click();
    assert.deepEqual(await undoRedoEnabled(page), [true, true]);
    // A new command empties the redo list.
    await page.keyboard.press('Delete');
    assert.deepEqual(await undoRedoEnabled(page), [true, false]);
  },

  'Print and Export open their dialogs': async (t) => {
    const page = await openEditor(t, { bridge: { handlers: { list_printers: [] } } });
    // One at a time: a dialog's backdrop covers the header while it is open.
    await button(page, 'Print').click();
    assert.deepEqual(await ui(page, (u) => [u.isPrintDialogOpen, u.isExportDialogOpen]), [true, false]);
    await ui(page, (u) => u.closePrintDialog());
    await button(page, 'Export').click();
    assert.deepEqual(await ui(page, (u) => [u.isPrintDialogOpen, u.isExportDialogOpen]), [false, true]);
  },

  'switching the grid and the rulers leaves nothing unsaved: a reload does not ask': async (t) => {
    const page = await openEditor(t);
    // A press first, so that the page may ask at all.
    await page.mouse.click(5, 400);
    await ui(page, (u) => (u.toggleGrid(), u.toggleRuler()));
    assert.equal(await reloadAsked(page), false);
  },

  'an edit and a delete are unsaved until a document is installed; then a new edit makes a reload ask': async (t) => {
    const page = await openEditor(t);
    const unsaved = () => page.evaluate(() => window.__tiklonStores.document.getState().hasUnsavedChanges);
    await button(page, 'Add QR Code').click();
    await design(page, (d) => d.loadDesign([]));
    assert.equal(await unsaved(), false);
    await button(page, 'Add QR Code').click();
    await design(page, (d) => d.loadDesign([]));
    // A delete alone sets it too (the rectangle was added unrecorded).
    await design(page, (d) => (d.addShape('rectangle', {}, false), d.selectAllShapes()));
    assert.equal(await unsaved(), false);
    await page.keyboard.press('Delete');
    assert.equal(await unsaved(), true);
    assert.equal(await reloadAsked(page), true);
  },

  'renaming trims the name, shows it at once, and makes a reload ask first': async (t) => {
    const page = await openEditor(t);
    const title = page.getByTitle('Click to rename');
    const field = page.getByLabel('Label Name');
    await title.click();
    assert.equal(await page.getByRole('heading', { name: 'Rename Label' }).count(), 1);
    assert.equal(await field.inputValue(), 'rectangle_60x30');
    // A blank name cannot be confirmed; cancelling changes nothing.
    await field.fill('   ');
    assert.equal(await button(page, 'Rename').isEnabled(), false);
    await button(page, 'Cancel').click();
    assert.equal(await title.textContent(), 'rectangle_60x30 (60 × 30mm)');
    assert.equal(await page.evaluate(() => window.__tiklonStores.document.getState().hasUnsavedChanges), false);

    await title.click();
    assert.equal(await field.inputValue(), 'rectangle_60x30');
    await field.fill('  Shelf label  ');
    await button(page, 'Rename').click();
    assert.equal(await title.textContent(), 'Shelf label (60 × 30mm)');
    assert.equal(await page.evaluate(() => window.labelName), 'Shelf label');
    // Nothing went into the history.
    assert.deepEqual(await undoRedoEnabled(page), [false, false]);
    // The next opening starts from the new name.
    await title.click();
    assert.equal(await field.inputValue(), 'Shelf label');
    await page.keyboard.press('Escape');
    assert.equal(await reloadAsked(page), true);
  },

  'the title shows the name and size and follows the unit and the label size': async (t) => {
    const page = await openEditor(t);
    const title = page.getByTitle('Click to rename');
    assert.equal(await title.textContent(), 'rectangle_60x30 (60 × 30mm)');
    await ui(page, (u) => u.setRulerUnit('in'));
    await eventually(async () => assert.equal(await title.textContent(), 'rectangle_60x30 (2.36 × 1.18in)'));
    await page.evaluate(() => {
      Object.assign(window, { labelWidth: 62.5, labelHeight: 30 });
      window.dispatchEvent(new CustomEvent('labelSizeChanged', { detail: { width: 62.5, height: 30 } }));
    });
    await ui(page, (u) => u.setRulerUnit('mm'));
    await eventually(async () => assert.equal(await title.textContent(), 'rectangle_60x30 (62.5 × 30mm)'));
  },

  'in a plain browser the window buttons are not there': async (t) => {
    const plain = await openEditor(t);
    await button(plain, 'Undo').waitFor();
    assert.equal(await button(plain, 'Close window').count(), 0);
  },

  'on a Mac the window buttons are not there, even inside the application': async (t) => {
    const mac = await openEditor(t, {
      bridge: true,
      beforeLoad: (p) =>
        p.addInitScript(() =>
          Object.defineProperty(navigator, 'userAgent', { get: () => 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)' }),
        ),
    });
    await eventually(async () => assert.ok((await windowCalls(mac)).includes('plugin:window|is_maximized')));
    await nextFrames(mac);
    assert.equal(await button(mac, 'Close window').count(), 0);
  },

  'the window buttons call the window commands; the maximise button follows the resized notification': async (t) => {
    const page = await openEditor(t, { bridge: maximizableBridge });
    const maximize = button(page, 'Maximize window');
    await maximize.waitFor();
    assert.equal(await maximize.getAttribute('title'), 'Maximize');
    const before = (await windowCalls(page)).length;

    await button(page, 'Minimize window').click();
    await maximize.click();
    await eventually(async () => assert.equal(await maximize.getAttribute('title'), 'Restore'));
    await maximize.click();
    await eventually(async () => assert.equal(await maximize.getAttribute('title'), 'Maximize'));
    assert.deepEqual((await windowCalls(page)).slice(before), [
      'plugin:window|minimize',
      'plugin:window|is_maximized', 'plugin:window|maximize',
      'plugin:window|is_maximized', 'plugin:window|unmaximize',
    ]);

    // Maximised by the system (a double click on the bar, the window manager): the icon follows.
    await page.evaluate(() => (window.__maximized = true));
    await fireResized(page, { width: 1280, height: 1024 });
    await eventually(async () => assert.equal(await maximize.getAttribute('title'), 'Restore'));
    await page.evaluate(() => (window.__maximized = false));
    await fireResized(page);
    await eventually(async () => assert.equal(await maximize.getAttribute('title'), 'Maximize'));

    // Close goes through the page's close handling, which lets the window go without asking.
    await button(page, 'Add Text').click();
    await button(page, 'Close window').click();
    await eventually(async () => assert.equal((await bridgeState(page)).destroyed, true));
    assert.deepEqual((await windowCalls(page)).slice(-2), ['plugin:window|close', 'plugin:window|destroy']);
  },

  'the header bar is a drag region and its controls are not': async (t) => {
    const page = await openEditor(t);
    const regions = await page.evaluate(() => {
      const region = (el) => getComputedStyle(el).getPropertyValue('-webkit-app-region') || null;
      const header = document.querySelector('.app-header');
      return { header: region(header), controls: [...header.querySelectorAll('button')].map(region) };
    });
    assert.equal(regions.header, 'drag');
    assert.ok(regions.controls.length >= 6 && regions.controls.every((r) => r === 'no-drag'), JSON.stringify(regions.controls));
  },

  'the context menu: headings, its actions, and closing': async (t) => {
    const page = await openEditor(t, {
      shapes: [
        shape('rectangle', 'a', { x: 40, y: 40, width: 30, height: 30 }),
        shape('rectangle', 'b', { x: 110, y: 40, width: 30, height: 30, locked: true }),
      ],
    });
    const rightClick = async (x, y) => {
      const p = await toScreen(page, { x, y });
      await page.mouse.click(p.x, p.y, { button: 'right' });
      await nextFrames(page);
    };
    const items = async () => menu(page).getByRole('menuitem').allTextContents();
    const heading = async () => (await menu(page).locator('div').first().textContent());

    // The background offers Select All alone.
    await rightClick(200, 100);
    assert.equal(await heading(), 'Background');
    assert.deepEqual(await items(), ['Select All']);
    await menu(page).getByRole('menuitem', { name: 'Select All' }).click();
    assert.deepEqual(await selection(page), ['a', 'b']);
    assert.equal(await menu(page).count(), 0);

    // Locked and unlocked together (a right press on a selected shape keeps the selection): "Lock"
    // locks both, then "Unlock" unlocks both.
    await rightClick(40, 40);
    assert.equal(await heading(), 'Rectangles');
    assert.deepEqual(await items(), ['Duplicate', 'Delete', 'Lock', 'Move Forward', 'Move Backward', 'Move to Front', 'Move to Back']);
    await menu(page).getByRole('menuitem', { name: 'Lock' }).click();
    assert.deepEqual(await design(page, (d) => d.shapes.map((s) => s.locked)), [true, true]);
    await rightClick(40, 40);
    await menu(page).getByRole('menuitem', { name: 'Unlock' }).click();
    assert.deepEqual(await design(page, (d) => d.shapes.map((s) => s.locked)), [false, false]);

    // One shape: Move Forward on the top one changes nothing; Move to Front on the lower one does.
    await page.keyboard.press('Escape');
    await rightClick(110, 40);
    assert.equal(await heading(), 'Rectangle');
    await menu(page).getByRole('menuitem', { name: 'Move Forward' }).click();
    assert.deepEqual(await design(page, (d) => d.shapes.map((s) => s.id)), ['a', 'b']);
    await rightClick(40, 40);
    await menu(page).getByRole('menuitem', { name: 'Move to Front' }).click();
    assert.deepEqual(await design(page, (d) => d.shapes.map((s) => s.id)), ['b', 'a']);

    // Duplicate, then Delete through the context button.
    await rightClick(40, 40);
    await menu(page).getByRole('menuitem', { name: 'Duplicate' }).click();
    assert.equal(await design(page, (d) => d.shapes.length), 3);
    await nextFrames(page);
    await button(page, 'Shape menu').click();
    assert.equal(await button(page, 'Shape menu').count(), 0);
    await menu(page).getByRole('menuitem', { name: 'Delete' }).click();
    assert.deepEqual(await design(page, (d) => d.shapes.map((s) => s.id)), ['b', 'a']);

    // A wheel turn over the canvas closes it (the menu opens under the pointer: away from it first;
    // a turn over the menu keeps it), and so does a press outside it.
    await rightClick(40, 40);
    await page.mouse.wheel(0, 40);
    assert.equal(await menu(page).count(), 1);
    const beside = await toScreen(page, { x: 10, y: 90 });
    await page.mouse.move(beside.x, beside.y);
    await page.mouse.wheel(0, 40);
    await eventually(async () => assert.equal(await menu(page).count(), 0));
    await rightClick(40, 40);
    await page.mouse.click(5, 400);
    assert.equal(await menu(page).count(), 0);
  },
};
