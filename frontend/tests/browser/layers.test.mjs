// The layers list on the editor page: rows top-most first, reordering by dragging rows (released over
// the list, outside it, or over its own row) with undo, selecting from the list, renaming, hiding,
// locking and deleting with its confirmation.
import assert from 'node:assert/strict';
import { design, openEditor, selection, shape, storedShape, toScreen, ui } from './editorPage.mjs';
import { eventually } from './helpers.mjs';

const LAYERS_SCREENSHOT = '/tmp/tiklon-layers-chromium.png';
const LAYERS_STATES_SCREENSHOT = '/tmp/tiklon-layers-states-chromium.png';
const LAYERS_NAMES_SCREENSHOT = '/tmp/tiklon-layers-names-chromium.png';

const panel = (page) => page.locator('aside[aria-label="Properties panel"]');
const title = (page) => panel(page).locator('.properties-panel-title').textContent();
const rowOf = (page, id) => panel(page).locator(`li[data-layer-id="${id}"]`);
const rowNames = (page) => panel(page).getByLabel('Layer name').evaluateAll((fields) => fields.map((f) => f.value));
const order = (page) => design(page, (d) => d.shapes.map((s) => s.id));

const ABC = [
  shape('rectangle', 'A', { x: 40, y: 40, width: 30, height: 20 }),
  shape('circle', 'B', { x: 110, y: 60, width: 30, height: 30 }),
  shape('rectangle', 'C', { x: 170, y: 50, width: 30, height: 20 }),
];

async function openLayers(t, shapes = ABC) {
  const page = await openEditor(t, { shapes });
  await page.getByRole('button', { name: 'Layers', exact: true }).click();
  assert.equal(await title(page), 'Layers');
  return page;
}

async function centre(locator) {
  const box = await locator.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/** Presses on a row's grip, moves over each target row in turn, then releases at `release` (a point). */
async function dragRow(page, id, overIds, release) {
  const grip = await centre(rowOf(page, id).locator('svg').first());
  await page.mouse.move(grip.x, grip.y);
  await page.mouse.down();
  for (const over of overIds) {
    const p = await centre(rowOf(page, over));
    await page.mouse.move(p.x, p.y, { steps: 5 });
  }
  if (release) await page.mouse.move(release.x, release.y, { steps: 5 });
  await page.mouse.up();
}

export const tests = {
  'an empty design shows "No Layers" and the hint, no tip; shapes added later show at once, top-most first':
    async (t) => {
      const page = await openLayers(t, []);
      const text = await panel(page).innerText();
      assert.match(text, /No Layers/);
      assert.match(text, /Add shapes from the left toolbar to start creating\./);
      assert.doesNotMatch(text, /Tip:/);
      await page.getByRole('button', { name: 'Add Text', exact: true }).click();
      await page.getByRole('button', { name: 'Add QR Code', exact: true }).click();
      await eventually(async () => assert.deepEqual(await rowNames(page), ['QR Code 1', 'Text 1']));
      assert.match(await panel(page).innerText(), /Tip: drag and drop layers to reorder them\./);
      // Selecting from the list keeps the list; adding a shape did too.
      assert.equal(await title(page), 'Layers');
    },

  'dragging rows restacks the shapes, released over the list or outside it; undo takes it back': async (t) => {
    const page = await openLayers(t);
    assert.deepEqual(await rowNames(page), ['C', 'B', 'A']);
    await page.screenshot({ path: LAYERS_SCREENSHOT });

    // A's row (last) over C's (first): A becomes the top shape.
    await dragRow(page, 'A', ['B', 'C']);
    await eventually(async () => assert.deepEqual(await rowNames(page), ['A', 'C', 'B']));
    assert.deepEqual(await order(page), ['B', 'C', 'A']);
    assert.deepEqual(await selection(page), ['A'], 'the dragged shape is selected');
    await page.keyboard.press('Control+z');
    await eventually(async () => assert.deepEqual(await rowNames(page), ['C', 'B', 'A']));

    // C's row over B's, released over the canvas: C goes below B.
    await dragRow(page, 'C', ['B'], await toScreen(page, { x: 200, y: 100 }));
    await eventually(async () => assert.deepEqual(await rowNames(page), ['B', 'C', 'A']));

    // Over another row and back to its own: nothing moves, nothing is recorded.
    const steps = await design(page, (d) => d.history.past.items.length);
    await dragRow(page, 'C', ['A', 'C']);
    assert.deepEqual(await rowNames(page), ['B', 'C', 'A']);
    assert.equal(await design(page, (d) => d.history.past.items.length), steps);
    assert.equal(await title(page), 'Layers');
  },

  'a row click keeps a selection that holds it, a drag leaves it alone; the canvas brings the properties back':
    async (t) => {
      const page = await openLayers(t);
      await design(page, (d) => d.selectAllShapes());
      await rowOf(page, 'B').click({ position: { x: 120, y: 10 } });
      assert.deepEqual((await selection(page)).sort(), ['A', 'B', 'C']);
      await design(page, (d) => (d.clearSelection(), d.selectShape('C')));
      await rowOf(page, 'A').getByLabel('Layer name').click();
      assert.deepEqual(await selection(page), ['A'], 'a click into the name field selects its shape');
      await design(page, (d) => d.selectAllShapes());
      await dragRow(page, 'B', ['B']);
      assert.deepEqual(await selection(page), ['B']);
      assert.equal(await rowOf(page, 'B').getAttribute('data-selected'), 'true');
      assert.equal(await title(page), 'Layers');

      const c = await toScreen(page, { x: 170, y: 50 });
      await page.mouse.click(c.x, c.y);
      await eventually(async () => assert.equal(await title(page), 'C'));
      assert.equal(await ui(page, (u) => u.activePanel), 'properties');
    },

  'ordinary names fit their fields whole beside the scroll bar, and show whole under the pointer': async (t) => {
    const names = ['Rectangle 12', 'Geometry 10'];
    const page = await openLayers(
      await t.withScrollbars(),
      names.map((name, i) => shape(i ? 'geometry' : 'rectangle', name, { x: 40 + 60 * i, y: 40, width: 30, height: 20 })),
    );
    const scrollbar = await panel(page).locator('.always-show-scrollbar').evaluate((area) => area.offsetWidth - area.clientWidth);
    assert.ok(scrollbar > 0, 'the panel lays out its scroll bar');
    const fields = await panel(page)
      .getByLabel('Layer name')
      .evaluateAll((all) => all.map((f) => ({ name: f.value, fits: f.scrollWidth <= f.clientWidth, title: f.title, widths: [f.scrollWidth, f.clientWidth] })));
    await page.screenshot({ path: LAYERS_NAMES_SCREENSHOT });
    for (const { name, fits, title, widths } of fields) {
      assert.ok(fits, `"${name}" needs ${widths[0]} px of a ${widths[1]} px field`);
      assert.equal(title, name);
    }
    assert.deepEqual(fields.map((f) => f.name), [...names].reverse());
  },

  'the name field trims as it is typed and never stores an empty name': async (t) => {
    const page = await openLayers(t, [shape('rectangle', 'r', { x: 60, y: 40, name: 'Rectangle 1' })]);
    const field = panel(page).getByLabel('Layer name');
    await field.click();
    await field.press('End');
    await field.press(' ');
    assert.equal(await field.inputValue(), 'Rectangle 1', 'a blank at the end vanishes');
    for (let i = 0; i < 2; i++) await field.press('ArrowLeft');
    await field.press('x');
    assert.equal((await storedShape(page, 'r')).name, 'Rectanglex 1');
    assert.equal(await field.inputValue(), 'Rectanglex 1');
    await field.press('Control+a');
    await field.press('Backspace');
    assert.equal(await field.inputValue(), 'Rectanglex 1', 'deleting the whole text brings the stored name back');
    assert.equal((await storedShape(page, 'r')).name, 'Rectanglex 1');
  },

  'a drag inside the name field selects the text it crosses and moves no row; one from the grip still does':
    async (t) => {
      const page = await openLayers(t, [
        shape('rectangle', 'r', { x: 40, y: 40, width: 30, height: 20, name: 'Rectangle 1' }),
        shape('text', 'txt', { x: 120, y: 40, width: 60, height: 16, text: 'Hi', name: 'Text 1' }),
      ]);
      const field = rowOf(page, 'txt').getByLabel('Layer name');
      // Page points just inside the text's start and just past "Text", on the field's middle line.
      const { left, word, y } = await field.evaluate((f) => {
        const style = getComputedStyle(f);
        const context = document.createElement('canvas').getContext('2d');
        context.font = style.font;
        const box = f.getBoundingClientRect();
        const left = box.left + f.clientLeft + parseFloat(style.paddingLeft);
        return { left, word: context.measureText('Text').width, y: box.top + box.height / 2 };
      });
      await page.evaluate(() => {
        window.__rowDrags = 0;
        document.addEventListener('dragstart', () => window.__rowDrags++, true);
      });
      await page.mouse.move(left + 1, y);
      await page.mouse.down();
      await page.mouse.move(left + word + 1, y, { steps: 10 });
      await page.mouse.up();
      const dragged = await field.evaluate((f) => [f.selectionStart, f.selectionEnd, document.activeElement === f]);
      assert.deepEqual(dragged, [0, 4, true], 'the selection is the text dragged over, the field focused');
      assert.equal(await page.evaluate(() => window.__rowDrags), 0, 'no row drag began');
      assert.deepEqual(await order(page), ['r', 'txt']);
      assert.deepEqual(await selection(page), ['txt'], 'the press selected its shape, as a click does');
      await field.press('Backspace');
      assert.equal((await storedShape(page, 'txt')).name, '1', 'typing replaces the selected text');

      // The press in the field left the row as draggable as every other from its grip.
      await dragRow(page, 'txt', ['r']);
      await eventually(async () => assert.deepEqual(await order(page), ['txt', 'r']));
    },

  'a long list builds the rows in view, every row there to scroll to, and keeps a focused row built':
    async (t) => {
      const count = 400;
      const ids = Array.from({ length: count }, (_, i) => `s${i}`);
      const page = await openLayers(
        t,
        ids.map((id, i) => shape('rectangle', id, { x: 10 + (i % 40) * 5, y: 10 + Math.floor(i / 40) * 10, width: 4, height: 4 })),
      );
      const area = panel(page).locator('.always-show-scrollbar');
      const built = () => panel(page).locator('li[data-layer-id]').evaluateAll((rows) => rows.map((r) => r.dataset.layerId));
      const shown = (id) =>
        area.evaluate((a, id) => {
          const row = a.querySelector(`li[data-layer-id="${id}"]`)?.getBoundingClientRect();
          const view = a.getBoundingClientRect();
          return !!row && row.top >= view.top && row.bottom <= view.bottom;
        }, id);
      const scrollTo = async (where) => {
        await area.evaluate((a, where) => (a.scrollTop = where === 'end' ? a.scrollHeight : where), where);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      };
      const first = await built();
      assert.ok(first.length < 60, `${first.length} rows built of ${count}`);
      assert.deepEqual(first, ids.slice(-first.length).reverse(), 'the top rows, top-most first');
      const { height, pitch } = await panel(page).locator('ul[aria-label="Layers"]').evaluate((list) => {
        const [a, b] = list.querySelectorAll('li');
        return { height: list.getBoundingClientRect().height, pitch: b.getBoundingClientRect().top - a.getBoundingClientRect().top };
      });
      assert.equal(height, count * pitch - 4, 'the list is as tall as all its rows');

      // The top row's name field keeps the focus, and takes keys, while the list scrolls to its end.
      const top = rowOf(page, 's399').getByLabel('Layer name');
      await top.click();
      await top.press('End');
      await scrollTo('end');
      assert.ok(await shown('s0'), 'the bottom row is in view at the end');
      assert.ok(await panel(page).getByText('Tip: drag and drop layers to reorder them.').isVisible());
      assert.ok((await built()).includes('s399'), 'the focused row is still built');
      await page.keyboard.type('x');
      assert.equal((await storedShape(page, 's399')).name, 's399x');
      assert.equal(await top.evaluate((f) => document.activeElement === f), true);

      // Rows down there act as any (typing brought the field into view): a click selects, a drag
      // restacks, an undo takes it back.
      await scrollTo('end');
      await rowOf(page, 's1').click({ position: { x: 5, y: 10 } });
      assert.deepEqual(await selection(page), ['s1']);
      await dragRow(page, 's0', ['s2']);
      await eventually(async () => assert.deepEqual((await order(page)).slice(0, 3), ['s1', 's2', 's0']));
      await page.keyboard.press('Control+z');
      await eventually(async () => assert.deepEqual((await order(page)).slice(0, 3), ['s0', 's1', 's2']));
      await scrollTo(pitch * 200);
      assert.ok(await shown('s199'), 'a row half way down is in view half way down');
      const { begin, end } = await area.evaluate((a) => ({ begin: a.scrollTop, end: a.scrollTop + a.clientHeight }));
      for (const id of await built()) {
        const at = count - 1 - Number(id.slice(1));
        if (id !== 's399') assert.ok(at * pitch > begin - 15 * pitch && at * pitch < end + 15 * pitch, `${id} built far from the view`);
      }
    },

  'eye and lock take effect on the canvas and Ctrl+Z takes each back; neither selects': async (t) => {
    const page = await openLayers(t);
    await rowOf(page, 'B').getByRole('button', { name: 'Hide', exact: true }).click();
    assert.equal((await storedShape(page, 'B')).visible, false);
    assert.equal(await page.evaluate(() => window.Konva.stages[0].findOne('#B')?.isVisible() ?? false), false);
    assert.ok(await rowOf(page, 'B').getByRole('button', { name: 'Show', exact: true }).isVisible(), 'the row stays');

    await rowOf(page, 'A').getByRole('button', { name: 'Lock', exact: true }).click();
    assert.equal((await storedShape(page, 'A')).locked, true);
    assert.ok(await rowOf(page, 'A').getByRole('button', { name: 'Unlock', exact: true }).isVisible());
    assert.deepEqual(await design(page, (d) => d.history.past.items.map((e) => e.command)), ['toggleVisible', 'update']);
    assert.deepEqual(await selection(page), [], 'the buttons do not select');
    await rowOf(page, 'C').click({ position: { x: 5, y: 10 } });
    await page.mouse.move(600, 700);
    await page.screenshot({ path: LAYERS_STATES_SCREENSHOT });

    await page.keyboard.press('Control+z');
    assert.equal((await storedShape(page, 'A')).locked, false);
    await page.keyboard.press('Control+z');
    assert.equal((await storedShape(page, 'B')).visible, true);
  },

  'delete asks first: Cancel keeps the shape, Confirm removes it and undo brings it back': async (t) => {
    const page = await openLayers(t);
    const remove = () => rowOf(page, 'B').getByRole('button', { name: 'Delete', exact: true }).click();
    const question = page.locator('.swal2-popup');
    await remove();
    await question.waitFor();
    assert.equal(await question.locator('.swal2-title').textContent(), 'Delete Layer');
    assert.equal(
      await question.locator('.swal2-html-container').textContent(),
      'Are you sure you want to delete "B"? This action cannot be undone.',
    );
    await question.getByRole('button', { name: 'Cancel' }).click();
    await question.waitFor({ state: 'detached' });
    assert.deepEqual(await order(page), ['A', 'B', 'C']);
    assert.equal(await design(page, (d) => d.history.past.items.length), 0);

    await remove();
    await question.getByRole('button', { name: 'Confirm' }).click();
    await eventually(async () => assert.deepEqual(await rowNames(page), ['C', 'A']));
    await page.keyboard.press('Control+z');
    // Back on top, as every undone delete.
    await eventually(async () => assert.deepEqual(await rowNames(page), ['B', 'C', 'A']));
  },
};
