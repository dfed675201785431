// The quick toolbar on the editor page: its groups for a selection, colours and values written to
// every selected shape with undo, the typed-field rules, the font lists, and alignment to the label.
import assert from 'node:assert/strict';
import { design, openEditor, shape, storedShape } from './editorPage.mjs';
import { eventually, lookAt, textRoom } from './helpers.mjs';

const close = (actual, expected, what, tolerance = 1e-6) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not ${expected}`);

const bar = (page) => page.getByRole('toolbar', { name: 'Quick toolbar' });

/** Waits for the alert of an edit the design refused, checks its message and closes it. */
async function refusedWith(page, message) {
  const popup = page.locator('.swal2-popup', { hasText: 'Design Limit Reached' });
  await popup.waitFor();
  assert.equal(await popup.locator('.swal2-html-container').textContent(), message);
  await popup.getByRole('button', { name: 'OK' }).click();
  await popup.waitFor({ state: 'detached' });
}
const text = (id, fields = {}) =>
  shape('text', id, { fill: '#000000', stroke: '#ffffff', strokeWidth: 0, fontSize: 12, fontFamily: 'Arial', text: id, ...fields });

export const tests = {
  'shown only with a selection, with the groups that fit it': async (t) => {
    const page = await openEditor(t, {
      shapes: [
        shape('line', 'l', { x: 60, y: 20, width: 60, height: 1 }),
        text('t', { x: 60, y: 60 }),
        shape('barcode', 'b', { x: 150, y: 40, width: 80, height: 40, strokeWidth: 0 }),
        shape('qrcode', 'q', { x: 200, y: 80, width: 40, height: 40, strokeWidth: 0 }),
      ],
    });
    assert.equal(await bar(page).count(), 0);
    const groups = async (ids) => {
      await design(page, (d, ids) => {
        d.clearSelection();
        for (const id of ids) d.selectShape(id, true);
      }, ids);
      return bar(page).evaluate((b) => ({
        badge: b.firstElementChild.textContent,
        titles: [...b.querySelectorAll('[title]')].map((e) => e.title),
        value: b.querySelector('input[title="Value"]')?.placeholder ?? null,
      }));
    };
    const ALIGN = ['Align Left', 'Align Center', 'Align Right', 'Align Top', 'Align Middle', 'Align Bottom'];
    assert.deepEqual(await groups(['l']), { badge: 'Line', titles: ['Stroke Color', 'Stroke Width', ...ALIGN], value: null });
    assert.deepEqual(await groups(['t']), {
      badge: 'Text',
      titles: ['Fill Color', 'Remove Fill Color', 'Font Family', 'Font Family', 'Font Size', 'Font Size', ...ALIGN],
      value: null,
    });
    assert.deepEqual(await groups(['b', 'q']), {
      badge: 'Objects',
      titles: ['Fill Color', 'Stroke Color', 'Value', ...ALIGN],
      value: 'Value',
    });
    assert.equal((await groups(['q'])).value, 'QR Code Value');
  },

  'a colour and the outline width are written to every selected shape, with undo; a typed width is written as typed, the steps stay in 0 to 20': async (t) => {
    const page = await openEditor(t, {
      shapes: [
        shape('line', 'l', { x: 60, y: 20, width: 60, height: 1 }),
        shape('rectangle', 'r', { x: 120, y: 60, width: 40, height: 20 }),
      ],
    });
    await design(page, (d) => d.selectAllShapes());
    await bar(page).getByTitle('Fill Color').click();
    await page.getByRole('dialog', { name: 'Fill Color' }).getByTitle('#ff0000').click();
    assert.deepEqual([(await storedShape(page, 'l')).fill, (await storedShape(page, 'r')).fill], ['#ff0000', '#ff0000']);
    await bar(page).getByTitle('Remove Fill Color').click();
    assert.equal((await storedShape(page, 'r')).fill, 'transparent');
    await design(page, (d) => d.history.undo());
    assert.equal((await storedShape(page, 'r')).fill, '#ff0000');

    const width = bar(page).getByTitle('Stroke Width');
    // A width typed past the step buttons' range is written as typed.
    await width.fill('25');
    assert.deepEqual([(await storedShape(page, 'l')).strokeWidth, (await storedShape(page, 'r')).strokeWidth], [25, 25]);
    // One the design cannot hold is refused with a word, and the field shows what the design holds.
    await width.fill('-3');
    await refusedWith(page, 'Stroke Width: -3 px is below the smallest a design can hold, 0 px.');
    assert.deepEqual([(await storedShape(page, 'l')).strokeWidth, await width.inputValue()], [25, '25']);
    await width.fill('19.5');
    // The step buttons stay within 0 to 20.
    await bar(page).getByRole('button', { name: 'Increase' }).click();
    assert.equal((await storedShape(page, 'r')).strokeWidth, 19.5);
    await bar(page).getByRole('button', { name: 'Decrease' }).click();
    assert.equal((await storedShape(page, 'r')).strokeWidth, 18.5);
  },

  'the stroke width field shows its number whole in its 64 × 32 px, up to 19.5': async (t) => {
    const page = await openEditor(t, { shapes: [shape('rectangle', 'r', { x: 120, y: 60, width: 40, height: 20 })] });
    await design(page, (d) => d.selectShape('r'));
    const width = bar(page).getByTitle('Stroke Width');
    const frame = await width.evaluate((f) => f.parentElement.getBoundingClientRect().toJSON());
    assert.deepEqual([frame.width, frame.height], [64, 32]);
    for (const strokeWidth of [3, 12.5, 19.5, 20]) {
      await design(page, (d, strokeWidth) => d.updateShapes([{ id: 'r', props: { strokeWidth } }]), strokeWidth);
      const { text, needed, room } = await textRoom(width);
      assert.equal(text, String(strokeWidth));
      assert.ok(needed < room, `"${text}" needs ${needed} px and has ${room}`);
      assert.equal(await width.evaluate((f) => f.scrollWidth <= f.clientWidth), true, `"${text}" is not cut`);
    }
    await lookAt(page, 'quick-toolbar-stroke-width');
  },

  'font size: only a positive whole number is written, with no upper end; the lists write and close, and one is open at a time':
    async (t) => {
      const page = await openEditor(t, { shapes: [text('a', { x: 60, y: 30 }), text('b', { x: 60, y: 70 })] });
      await design(page, (d) => d.selectAllShapes());
      const size = bar(page).getByRole('textbox', { name: 'Font Size' });
      for (const typed of ['0', '012', '1.5']) {
        await size.fill(typed);
        assert.equal((await storedShape(page, 'a')).fontSize, 12, `"${typed}" wrote a size`);
        assert.equal(await size.inputValue(), '12', 'the field keeps the stored size');
      }
      await size.fill('13');
      assert.deepEqual([(await storedShape(page, 'a')).fontSize, (await storedShape(page, 'b')).fontSize], [13, 13]);
      // Sizes past the list are written as typed, key by key, with no upper end.
      for (const typed of ['600', '1200', '40000']) {
        await size.selectText();
        await size.pressSequentially(typed);
        assert.deepEqual([(await storedShape(page, 'a')).fontSize, await size.inputValue()], [Number(typed), typed]);
      }

      const sizeList = page.getByRole('listbox', { name: 'Font Size' });
      const familyList = page.getByRole('listbox', { name: 'Font Family' });
      await bar(page).getByRole('button', { name: 'Font Size' }).click();
      assert.deepEqual(
        (await sizeList.getByRole('option').allTextContents()).map(Number),
        [6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 48],
      );
      await bar(page).getByRole('button', { name: 'Font Family' }).click();
      assert.deepEqual([await sizeList.count(), await familyList.count()], [0, 1]);
      await familyList.getByRole('option', { name: 'Oswald' }).click();
      assert.equal(await familyList.count(), 0);
      assert.deepEqual([(await storedShape(page, 'a')).fontFamily, (await storedShape(page, 'b')).fontFamily], ['Oswald', 'Oswald']);

      // Typed family names are written as they are; a click elsewhere closes an open list.
      await bar(page).getByRole('textbox', { name: 'Font Family' }).fill('My Font');
      assert.equal((await storedShape(page, 'b')).fontFamily, 'My Font');
      await bar(page).getByRole('button', { name: 'Font Size' }).click();
      await page.locator('.properties-panel-title').click();
      await eventually(async () => assert.equal(await sizeList.count(), 0));
    },

  'the value field is tinted while the value cannot be drawn': async (t) => {
    const page = await openEditor(t, {
      shapes: [shape('barcode', 'b', { x: 100, y: 50, width: 110, height: 50, strokeWidth: 0, format: 'EAN13', text: '1234567890128' })],
    });
    await design(page, (d) => d.selectShape('b'));
    const value = bar(page).getByTitle('Value', { exact: true });
    const tint = () => value.evaluate((f) => getComputedStyle(f).backgroundColor);
    const plain = await tint();
    await value.fill('1234567890127');
    assert.equal((await storedShape(page, 'b')).text, '1234567890127');
    assert.notEqual(await tint(), plain);
    await value.fill('1234567890128');
    assert.equal(await tint(), plain);
  },

  'alignment: one shape to the label inside its margin, several to the box around them': async (t) => {
    const page = await openEditor(t, {
      margin: 2,
      shapes: [
        shape('rectangle', 'a', { x: 100, y: 60, width: 40, height: 20 }),
        shape('rectangle', 'b', { x: 150, y: 30, width: 20, height: 10, rotation: 90 }),
      ],
    });
    await design(page, (d) => d.selectShape('a'));
    await bar(page).getByTitle('Align Left').click();
    close((await storedShape(page, 'a')).x, 2 * 3.779528 + 20, 'x against the margin');
    await bar(page).getByTitle('Align Bottom').click();
    close((await storedShape(page, 'a')).y, 30 * 3.779528 - 2 * 3.779528 - 10, 'y against the margin');

    await design(page, (d) => d.selectAllShapes());
    await bar(page).getByTitle('Align Right').click();
    // b turned a quarter is 10 px across: its right edge meets a's.
    const right = (await storedShape(page, 'b')).x + 5;
    close(right, (await storedShape(page, 'a')).x + 20, 'right edges');
    await design(page, (d) => d.history.undo());
    assert.equal((await storedShape(page, 'b')).x, 150);
  },
};
