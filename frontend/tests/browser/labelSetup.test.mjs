// The bottom bar and its label setup dialog in the editor: a new label size reaches the canvas, the
// globals and the stored settings; zoom, grid, ruler and unit; the zoom kept across a reload.
import assert from 'node:assert/strict';
import { design, nextFrames, openEditor, shape, stageInfo, ui } from './editorPage.mjs';
import { eventually, storedRecord } from './helpers.mjs';

const bar = (page) => page.getByTestId('bottom-bar');
const sizeButton = (page) => page.getByTitle('Configure Label Size');
const setup = (page) => page.getByRole('dialog', { name: 'Label Setup' });

async function openSetup(page) {
  await sizeButton(page).click();
  await setup(page).waitFor();
  return setup(page);
}

const label = (page) =>
  page.evaluate(() => ({
    globals: [window.labelWidth, window.labelHeight, window.labelMargin, window.labelType],
    canvas: window.__tiklonStores.design.getState().canvasSizePixels,
  }));

const px = (mm) => mm * 3.779528;
const gridNodes = (page) =>
  page.evaluate(() => window.Konva.stages[0].getLayers()[0].getChildren((n) => n.id() === 'canvas-grid').length);

export const tests = {
  'applying a size sets the label, fits the canvas, keeps the shapes and stores the settings': async (t) => {
    const page = await openEditor(t, { shapes: [shape('rectangle', 'r', { x: 30, y: 20 })] });
    assert.equal(await sizeButton(page).innerText(), '60 × 30 mm');
    const dialog = await openSetup(page);
    assert.equal(await dialog.getByLabel('Width', { exact: true }).inputValue(), '60');
    assert.equal(await dialog.getByLabel('Height', { exact: true }).inputValue(), '30');
    await dialog.getByLabel('Width', { exact: true }).fill('80');
    await dialog.getByLabel('Height', { exact: true }).fill('50');
    await dialog.getByLabel('Margin', { exact: true }).fill('2');
    // The drawing follows the fields as they are typed: 80 × 50 mm at 2.5 px per mm, within 180 px.
    const box = await dialog.getByTestId('label-size-preview-box').boundingBox();
    assert.deepEqual([Math.round(box.width), Math.round(box.height)], [180, 113]);
    await dialog.getByRole('button', { name: 'Apply Changes' }).click();

    assert.equal(await setup(page).count(), 0);
    assert.deepEqual(await label(page), { globals: [80, 50, 2, 'rectangle'], canvas: { width: px(80), height: px(50) } });
    assert.equal(await sizeButton(page).innerText(), '80 × 50 mm');
    assert.deepEqual(await design(page, (d) => d.shapes.map((s) => [s.x, s.y, s.width])), [[30, 20, 50]]);
    const stored = await storedRecord(page, 'tiklon.labelSettings');
    assert.deepEqual([stored.widthMm, stored.heightMm, stored.marginMm, stored.labelType], [80, 50, 2, 'rectangle']);
    // Fitted to the area (856 × 744): min(856 / 302.4, 744 / 189) × 0.6 = 1.70, to 1.75.
    assert.equal((await stageInfo(page)).zoom, 1.75);
  },

  'a circle takes its width: the height follows it, is disabled, and its presets go': async (t) => {
    const page = await openEditor(t);
    const dialog = await openSetup(page);
    await dialog.getByRole('radio', { name: /Circle/ }).click();
    assert.equal(await dialog.getByLabel('Height', { exact: true }).inputValue(), '60');
    assert.equal(await dialog.getByLabel('Height', { exact: true }).isDisabled(), true);
    assert.equal(await dialog.getByRole('group', { name: 'Height Presets' }).count(), 0);
    await dialog.getByLabel('Width', { exact: true }).fill('35');
    assert.equal(await dialog.getByLabel('Height', { exact: true }).inputValue(), '35');
    await dialog.getByRole('group', { name: 'Width Presets' }).getByRole('button', { name: '40', exact: true }).click();
    assert.equal(await dialog.getByLabel('Height', { exact: true }).inputValue(), '40');
    await dialog.getByRole('button', { name: 'Apply Changes' }).click();
    assert.deepEqual((await label(page)).globals, [40, 40, 0, 'circle']);
    assert.equal(await sizeButton(page).innerText(), '40 × 40 mm');
    const background = await page.evaluate(() => window.Konva.stages[0].findOne('#canvas-background').getClassName());
    assert.equal(background, 'Ellipse');
  },

  'a size out of bounds is refused with the first broken rule, and the dialog keeps what was typed': async (t) => {
    const page = await openEditor(t);
    const dialog = await openSetup(page);
    for (const [width, margin, message, shown] of [
      ['9', '0', 'Label width cannot be less than 10mm (10mm)', '9'],
      // An empty field counts as 0, and shows it once it loses the focus.
      ['', '0', 'Label width cannot be less than 10mm (10mm)', '0'],
      ['100', '20', 'Margin cannot exceed half of the label size', '100'],
    ]) {
      await dialog.getByLabel('Width', { exact: true }).fill(width);
      await dialog.getByLabel('Margin', { exact: true }).fill(margin);
      await dialog.getByRole('button', { name: 'Apply Changes' }).click();
      await page.locator('.swal2-popup .swal2-title', { hasText: 'Invalid Label Size' }).waitFor();
      assert.equal(await page.locator('.swal2-html-container').textContent(), message);
      await page.locator('.swal2-confirm').click();
      await eventually(async () => assert.equal(await page.locator('.swal2-container').count(), 0));
      assert.equal(await dialog.getByLabel('Width', { exact: true }).inputValue(), shown);
    }
    assert.deepEqual((await label(page)).globals, [60, 30, 0, 'rectangle']);
  },

  'in inches the named limits are accepted, typed values survive a unit switch, and Escape puts the fields back': async (t) => {
    const page = await openEditor(t);
    const dialog = await openSetup(page);
    await dialog.getByLabel('Width', { exact: true }).fill('50');
    await dialog.getByRole('button', { name: 'inch' }).click();
    // The unit is the editor's: the bottom bar shows inches at once, also if the dialog is cancelled.
    assert.equal(await ui(page, (u) => u.rulerUnit), 'in');
    assert.equal(await sizeButton(page).innerText(), '2.36 × 1.18 in');
    assert.equal(await dialog.getByLabel('Width', { exact: true }).inputValue(), '1.97');
    assert.equal(await dialog.getByLabel('Height', { exact: true }).inputValue(), '1.18');

    await page.keyboard.press('Escape');
    assert.equal(await setup(page).count(), 0);
    await openSetup(page);
    assert.equal(await dialog.getByLabel('Width', { exact: true }).inputValue(), '2.36');

    await dialog.getByLabel('Width', { exact: true }).fill('0.39');
    await dialog.getByLabel('Height', { exact: true }).fill('7.87');
    await dialog.getByLabel('Margin', { exact: true }).fill('0.1');
    await dialog.getByRole('button', { name: 'Apply Changes' }).click();
    assert.equal(await setup(page).count(), 0, 'the named limits pass');
    // 0.39" is held to the 10 mm it names; 7.87" is 199.898 mm.
    const { globals } = await label(page);
    assert.deepEqual(globals.map((v) => (typeof v === 'number' ? Number(v.toFixed(6)) : v)), [10, 199.898, 2.54, 'rectangle']);
    const stored = await storedRecord(page, 'tiklon.labelSettings');
    assert.deepEqual([stored.widthMm, stored.rulerUnit], [10, 'in']);
    assert.equal(await sizeButton(page).innerText(), '0.39 × 7.87 in');
  },

  'zoom buttons, list and their limits; grid and ruler switches; the unit buttons only with the ruler': async (t) => {
    const page = await openEditor(t);
    const zoom = () => design(page, (d) => d.canvasScale);
    const level = page.getByTitle('Select Zoom Level');
    await design(page, (d) => d.setCanvasScale(1));
    await page.getByRole('button', { name: 'Zoom In' }).click();
    assert.equal(await zoom(), 1.25);
    assert.equal(await level.innerText(), '125%');
    assert.deepEqual(await storedRecord(page, 'gridControlsSettings'), { canvasScale: 1.25 });

    await level.click();
    const list = page.getByRole('listbox', { name: 'Zoom Level' });
    assert.equal(await list.getByRole('option', { selected: true }).innerText(), '125%');
    await list.getByRole('button', { name: '25%', exact: true }).click();
    assert.equal(await zoom(), 0.5);
    assert.equal(await list.count(), 0);
    await page.getByRole('button', { name: 'Zoom Out' }).click();
    assert.equal(await zoom(), 0.5);

    // A press outside the list closes it without a change.
    await level.click();
    await page.mouse.click(700, 300);
    assert.equal(await list.count(), 0);
    assert.equal(await zoom(), 0.5);

    assert.ok((await gridNodes(page)) > 0);
    await bar(page).getByRole('switch', { name: 'Grid' }).click();
    await nextFrames(page);
    assert.equal(await gridNodes(page), 0);
    assert.equal(await ui(page, (u) => u.isGridVisible), false);
    await bar(page).getByRole('switch', { name: 'Ruler' }).click();
    assert.equal(await ui(page, (u) => u.isRulerVisible), false);
    assert.equal(await bar(page).getByRole('group', { name: 'Ruler Unit' }).count(), 0);
    await bar(page).getByRole('switch', { name: 'Ruler' }).click();
    await bar(page).getByRole('group', { name: 'Ruler Unit' }).getByRole('button', { name: 'inch' }).click();
    assert.equal(await sizeButton(page).innerText(), '2.36 × 1.18 in');
    assert.equal((await storedRecord(page, 'tiklon.labelSettings')).rulerUnit, 'in');
  },

  'the stored zoom is in force after a reload': async (t) => {
    const page = await openEditor(t);
    await design(page, (d) => d.setCanvasScale(3));
    await page.reload();
    await eventually(async () => assert.equal((await stageInfo(page)).zoom, 3));
    assert.deepEqual(await storedRecord(page, 'gridControlsSettings'), { canvasScale: 3 });
  },

  'a stored zoom that is no number leaves the fitted zoom, one past the limits is held to them': async (t) => {
    const page = await openEditor(t);
    const fitted = (await stageInfo(page)).zoom;
    for (const [text, expected] of [['{"canvasScale":"big"}', fitted], ['{"canvasScale":80}', 20], ['{"canvasScale', fitted]]) {
      await page.evaluate((value) => {
        // Set on the way out, after the page's own last write.
        window.addEventListener('pagehide', () => localStorage.setItem('gridControlsSettings', value));
      }, text);
      await page.reload();
      await eventually(async () => assert.equal(await page.evaluate(() => window.Konva?.stages?.length), 1));
      await nextFrames(page);
      assert.equal((await stageInfo(page)).zoom, expected, text);
      assert.deepEqual(await storedRecord(page, 'gridControlsSettings'), { canvasScale: expected });
    }
  },

  'a design opened as a circle of two sides is made round by its width': async (t) => {
    const page = await openEditor(t);
    await page.evaluate(() => {
      Object.assign(window, { labelWidth: 50, labelHeight: 20, labelType: 'circle' });
      window.dispatchEvent(new CustomEvent('labelSizeChanged', { detail: { width: 50, height: 20 } }));
    });
    await eventually(async () => assert.deepEqual((await label(page)).globals.slice(0, 2), [50, 50]));
    assert.equal(await sizeButton(page).innerText(), '50 × 50 mm');
    assert.deepEqual((await label(page)).canvas, { width: px(50), height: px(50) });
  },
};
