// The shape gallery on the editor page: opened from the sidebar, a tile adds its shape at the label's
// centre, selected, as one undo step, and closes the dialog; the backdrop and the close button add nothing.
import assert from 'node:assert/strict';
import { design, openEditor } from './editorPage.mjs';

const GALLERY_SCREENSHOT = '/tmp/tiklon-shape-gallery-chromium';

const dialog = (page) => page.getByRole('dialog', { name: 'Select Shape' });
const tiles = (page) => dialog(page).locator('section button');

async function openGallery(page) {
  await page.getByRole('button', { name: 'Add Shape', exact: true }).click();
  await dialog(page).waitFor();
}

export const tests = {
  'a tile adds its shape at the centre, selected and undoable, and closes the dialog; reopened it shows all 44':
    async (t) => {
      const page = await openEditor(t);
      await openGallery(page);
      assert.equal(await tiles(page).count(), 44);
      assert.deepEqual(await dialog(page).locator('section h4').allTextContents(), [
        'Lines', 'Basic Shapes', 'Polygons', 'Stars', 'Special Shapes', 'Arrows', 'Chat & Icons', 'Documents & Tags',
        'Geometric Variations',
      ]);
      // Every tile draws its picture.
      assert.equal(await dialog(page).locator('section button svg :is(path, ellipse)').count(), 44);
      await page.screenshot({ path: `${GALLERY_SCREENSHOT}-top.png` });
      await dialog(page).locator('h4').last().scrollIntoViewIfNeeded();
      await page.screenshot({ path: `${GALLERY_SCREENSHOT}-bottom.png` });

      await dialog(page).getByRole('button', { name: 'Right arrow', exact: true }).click();
      assert.equal(await dialog(page).count(), 0, 'the dialog closes at once');
      const added = await design(page, (d) => {
        const s = d.shapes[0];
        return { n: d.shapes.length, type: s.type, w: s.width, h: s.height, x: s.x, y: s.y, points: s.points.length,
          selected: d.selectedShapes, id: s.id, undo: d.history.past.items.map((e) => e.command) };
      });
      assert.deepEqual(
        [added.n, added.type, added.w, added.h, added.x, added.y, added.points, added.selected, added.undo],
        [1, 'geometry', 45, 45, 113.38584, 56.69292, 14, [added.id], ['add']],
      );
      assert.ok(await page.evaluate((id) => !!window.Konva.stages[0].findOne('#' + id), added.id), 'drawn on the canvas');

      await openGallery(page);
      assert.equal(await tiles(page).count(), 44);
      await dialog(page).getByRole('button', { name: 'Vertical line', exact: true }).click();
      assert.deepEqual(
        await design(page, (d) => d.shapes.map((s) => [s.type, s.width, s.height, s.rotation ?? null])),
        [['geometry', 45, 45, 0], ['line', 70, 1, 90]],
      );
      await design(page, (d) => d.history.undo());
      assert.equal(await design(page, (d) => d.shapes.length), 1);
    },

  'the backdrop does nothing; the close button and Escape close without adding': async (t) => {
    const page = await openEditor(t);
    await openGallery(page);
    await page.mouse.click(5, 400);
    assert.equal(await dialog(page).count(), 1, 'a click on the backdrop keeps the dialog');
    await dialog(page).getByRole('button', { name: 'Close', exact: true }).click();
    assert.equal(await dialog(page).count(), 0);
    await openGallery(page);
    await page.keyboard.press('Escape');
    assert.equal(await dialog(page).count(), 0);
    assert.equal(await design(page, (d) => d.shapes.length + d.history.past.items.length), 0);
  },
};
