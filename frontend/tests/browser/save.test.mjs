// The save flow against the fake bridge's in-memory label library: Ctrl+S, the name prompt, insert
// then update, the thumbnail, "Save Failed", and one save at a time.
import assert from 'node:assert/strict';
import { design, openEditor, pictureData, shape, stageInfo } from './editorPage.mjs';
import { bridgeCalls, heldCount, holdNext, libraryRows, rejectWith, releaseHeld } from './fakeBridge.mjs';
import { eventually, lookAt } from './helpers.mjs';

const SHAPES = [
  shape('rectangle', 'r1', { x: 60, y: 50, width: 60, height: 40, fill: '#ff0000', stroke: '#ff0000' }),
  shape('text', 't1', { x: 160, y: 60, width: 90, height: 20, text: 'Shelf 12' }),
];

const globals = (page) =>
  page.evaluate(() => ({ designId: window.designId, designKey: window.designKey, labelName: window.labelName, isNewDesign: window.isNewDesign }));

/** The title of the alert or toast on screen. */
const alertTitle = (page) => page.evaluate(() => document.querySelector('.swal2-title')?.textContent ?? null);

async function alertIs(page, title) {
  await eventually(async () => assert.equal(await alertTitle(page), title));
}

const callsOf = async (page, cmd) => (await bridgeCalls(page)).filter((c) => c.cmd === cmd);

/** Size, red pixels and the first pixel's alpha of a PNG data URL, decoded in the page. */
async function pictureOf(page, url) {
  const { width, height, data } = await pictureData(page, url);
  let red = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] > 200 && data[i + 1] < 60 && data[i + 3] > 200) red++;
  return { width, height, red, corner: data[3] };
}

export const tests = {
  'a new design is named in the prompt and inserted; the next Ctrl+S updates it': async (t) => {
    const page = await openEditor(t, { shapes: SHAPES, bridge: { library: true } });
    const stageBefore = await stageInfo(page);
    await page.keyboard.press('Control+s');
    const field = page.locator('#nameInput');
    await field.waitFor();
    assert.equal(await page.locator('[role="dialog"] h3').first().textContent(), 'Save New Design');
    assert.equal(await field.inputValue(), 'rectangle_60x30');
    await lookAt(page, 'save-prompt');
    await field.fill('Shelf tag');
    await field.press('Enter');

    const [row] = await eventually(async () => {
      const rows = await libraryRows(page);
      assert.equal(rows.length, 1);
      return rows;
    });
    assert.equal(row.name, 'Shelf tag');
    assert.equal(row.description, 'shelf 12');
    assert.match(row.key, /^[A-Za-z0-9]{10}$/);
    assert.deepEqual([row.width, row.height, row.shape_type, row.margin], [60, 30, 'rectangle', 0]);
    const document = JSON.parse(row.json);
    assert.deepEqual(document.children[0].children.map((n) => n.attrs.id), ['r1', 't1']);
    await alertIs(page, 'Design "Shelf tag" saved successfully!');
    assert.deepEqual(await globals(page), { designId: 1, designKey: row.key, labelName: 'Shelf tag', isNewDesign: false });

    // 200 px wide in the label's proportions; the shapes drawn, the label sheet and guides not.
    assert.match(row.thumbnail_base64, /^data:image\/png;base64,/);
    const picture = await pictureOf(page, row.thumbnail_base64);
    assert.deepEqual([picture.width, picture.height], [200, 100]);
    assert.ok(picture.red > 1000, `the red rectangle is in the thumbnail (${picture.red} px)`);
    assert.equal(picture.corner, 0, 'transparent where no shape is');
    assert.deepEqual(await stageInfo(page), stageBefore, 'the canvas is back at its zoom and place');

    await design(page, (d) => d.updateShapes([{ id: 'r1', props: { x: 90 } }]));
    await page.keyboard.press('Control+s');
    await eventually(async () => assert.equal((await callsOf(page, 'update_label')).length, 1));
    assert.equal(await page.locator('#nameInput').count(), 0, 'no prompt for a stored design');
    const [updated] = await libraryRows(page);
    assert.equal(JSON.parse(updated.json).children[0].children[0].attrs.x, 90);
    assert.equal((await callsOf(page, 'save_label')).length, 1);
    await alertIs(page, 'Design "Shelf tag" updated successfully!');
  },

  'a rename, then a new size: the prompt offers the new name and stores it': async (t) => {
    const page = await openEditor(t, { shapes: SHAPES, bridge: { library: true } });
    await page.getByTitle('Click to rename').click();
    await page.getByLabel('Label Name').fill('Shipping label');
    await page.getByRole('button', { name: 'Rename', exact: true }).click();
    await page.getByTitle('Configure Label Size').click();
    const setup = page.getByRole('dialog', { name: 'Label Setup' });
    await setup.getByLabel('Width', { exact: true }).fill('80');
    await setup.getByLabel('Height', { exact: true }).fill('50');
    await setup.getByRole('button', { name: 'Apply Changes' }).click();

    await page.locator('header').getByRole('button', { name: 'Save', exact: true }).click();
    const field = page.locator('#nameInput');
    await field.waitFor();
    assert.equal(await field.inputValue(), 'Shipping label');
    await field.press('Enter');
    await alertIs(page, 'Design "Shipping label" saved successfully!');
    const [row] = await libraryRows(page);
    assert.deepEqual([row.name, row.width, row.height], ['Shipping label', 80, 50]);
    assert.equal(await page.getByTitle('Click to rename').textContent(), 'Shipping label (80 × 50mm)');
  },

  'while a save waits for the store Save is disabled, and Ctrl+S, the button and the handle store nothing more':
  async (t) => {
    const page = await openEditor(t, { shapes: SHAPES, bridge: { library: true } });
    const saveButton = page.locator('header').getByRole('button', { name: 'Save', exact: true });
    assert.equal(await saveButton.isEnabled(), true);
    // A design that is not new but has no row inserts at once, without the prompt.
    await page.evaluate(() => (window.isNewDesign = false));
    await holdNext(page, 'save_label');
    await page.keyboard.press('Control+s');
    await page.keyboard.press('Control+s');
    await eventually(async () => assert.equal(await heldCount(page, 'save_label'), 1));
    assert.equal(await page.evaluate(() => window.__tiklonStores.ui.getState().isSaving), true);
    assert.equal(await saveButton.isDisabled(), true, 'Save is disabled while the store has not answered');
    await saveButton.click({ force: true });
    await page.evaluate(() => window.saveDialogRef.handleSave());
    assert.equal((await callsOf(page, 'save_label')).length, 1);
    await releaseHeld(page, 'save_label');
    await eventually(async () => assert.equal(await page.evaluate(() => window.__tiklonStores.ui.getState().isSaving), false));
    await eventually(async () => assert.equal(await saveButton.isEnabled(), true));
    assert.equal((await libraryRows(page)).length, 1);

    // A new design: the prompt's save is under way, Ctrl+S neither prompts again nor inserts twice.
    await page.evaluate(() => Object.assign(window, { isNewDesign: true, designId: 0, designKey: '' }));
    await holdNext(page, 'save_label');
    await page.keyboard.press('Control+s');
    await page.locator('#nameInput').press('Enter');
    await eventually(async () => assert.equal(await heldCount(page, 'save_label'), 1));
    assert.equal(await saveButton.isDisabled(), true);
    await page.keyboard.press('Control+s');
    assert.equal(await page.locator('#nameInput').count(), 0);
    await releaseHeld(page, 'save_label');
    await eventually(async () => assert.equal((await libraryRows(page)).length, 2));
    assert.equal((await callsOf(page, 'save_label')).length, 2);
  },

  '"Save Failed" shows the store\'s text and leaves the design unsaved': async (t) => {
    const page = await openEditor(t, {
      shapes: SHAPES,
      bridge: { library: true, handlers: { save_label: rejectWith('DB insert error: database or disk is full') } },
    });
    const before = await globals(page);
    await page.keyboard.press('Control+s');
    await page.locator('#nameInput').press('Enter');
    await alertIs(page, 'Save Failed');
    assert.equal(await page.locator('.swal2-html-container').textContent(), 'DB insert error: database or disk is full');
    assert.deepEqual(await globals(page), before);
    assert.equal(before.isNewDesign, true);
  },

  'a design whose row is gone is inserted again instead of updated': async (t) => {
    const page = await openEditor(t, { shapes: SHAPES, bridge: { library: true } });
    await page.evaluate(() => Object.assign(window, { designId: 5, designKey: 'GoneKey001', isNewDesign: false, labelName: 'Gone' }));
    await page.keyboard.press('Control+s');
    await alertIs(page, 'Design "Gone" saved successfully!');
    const rows = await libraryRows(page);
    assert.deepEqual(rows.map((r) => [r.name, r.key]), [['Gone', 'GoneKey001']]);
    assert.equal((await callsOf(page, 'update_label')).length, 0);
    assert.deepEqual(await globals(page), { designId: 1, designKey: 'GoneKey001', labelName: 'Gone', isNewDesign: false });
  },

  'the unsaved-changes prompt: Save & Continue saves, then goes; Don\'t Save goes; Cancel stays': async (t) => {
    // Targets within the page, so that going there keeps the page (and the fake library) alive; the
    // header takes history moves as going back home, so they are kept from it by a listener that comes first.
    const beforeLoad = (p) => p.addInitScript(() => window.addEventListener('popstate', (e) => e.stopImmediatePropagation()));
    const page = await openEditor(t, { shapes: SHAPES, bridge: { library: true }, beforeLoad });
    await page.evaluate(() => Object.assign(window, { isNewDesign: false, labelName: 'Shelf tag' }));
    const ask = (url) => page.evaluate((u) => window.saveDialogRef.showSavePrompt(u), url);
    await ask('#after-save');
    await page.getByRole('heading', { name: 'Unsaved Changes' }).waitFor();
    await lookAt(page, 'unsaved-changes');
    await page.getByRole('button', { name: 'Save & Continue' }).click();
    await eventually(async () => assert.equal(await page.evaluate(() => location.hash), '#after-save'));
    assert.equal((await libraryRows(page)).length, 1);

    await ask('#discarded');
    await page.getByRole('button', { name: "Don't Save" }).click();
    await eventually(async () => assert.equal(await page.evaluate(() => location.hash), '#discarded'));
    assert.equal((await callsOf(page, 'update_label')).length + (await callsOf(page, 'save_label')).length, 1);

    await ask('#never');
    await page.getByRole('button', { name: 'Cancel', exact: true }).click();
    assert.equal(await page.getByRole('heading', { name: 'Unsaved Changes' }).count(), 0);
    assert.equal(await page.evaluate(() => location.hash), '#discarded');
  },
};
