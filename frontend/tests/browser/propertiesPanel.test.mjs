// The properties panel on the editor page: fields of several shapes at once with undo, slider drags
// as one undo step, toggles on a mixed selection, QR levels, the crop handles, the barcode check, and
// the switch back from the layers list.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { design, nextFrames, openEditor, shape, storedShape, toScreen, ui } from './editorPage.mjs';
import { eventually } from './helpers.mjs';

const PX_PER_MM = 3.779528;
const close = (actual, expected, what, tolerance = 1e-6) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not ${expected}`);

const panel = (page) => page.locator('aside[aria-label="Properties panel"]');
const title = (page) => panel(page).locator('.properties-panel-title').textContent();
const field = (page, label) => panel(page).getByLabel(label, { exact: true });
const undo = (page) => design(page, (d) => d.history.undo());
const undoSteps = (page) => design(page, (d) => d.history.past.length);

/** A 200 × 100 PNG: a 10 × 10 checkerboard, so that crops are visible. */
const BITMAP = `data:image/png;base64,${readFileSync(new URL('./fixtures/checker-200x100.png', import.meta.url)).toString('base64')}`;

export const tests = {
  'two shapes: X moves both, Width sizes both about their own centres, one undo each, and the fields follow':
    async (t) => {
      // Side by side: one from 10 to 30 px across, one from 50 to 90 px.
      const page = await openEditor(t, {
        shapes: [
          shape('rectangle', 'a', { x: 20, y: 20, width: 20, height: 10 }),
          shape('circle', 'b', { x: 70, y: 40, width: 40, height: 20 }),
        ],
      });
      await design(page, (d) => d.selectAllShapes());
      assert.equal(await title(page), '2 Objects');
      assert.equal(await field(page, 'X (mm)').inputValue(), String(Math.round((10 / PX_PER_MM) * 100) / 100));
      assert.equal(await field(page, 'Width (mm)').inputValue(), String(Math.round((80 / PX_PER_MM) * 100) / 100));

      await field(page, 'X (mm)').fill(String(20 / PX_PER_MM));
      close((await storedShape(page, 'a')).x, 30, 'a moved by 10 px');
      close((await storedShape(page, 'b')).x, 80, 'b moved by 10 px');
      await field(page, 'Width (mm)').fill(String(20 / PX_PER_MM));
      for (const [id, x] of [['a', 30], ['b', 80]]) {
        const s = await storedShape(page, id);
        close(s.width, 20, `${id} width`);
        close(s.x, x, `${id} keeps its centre`);
      }

      await undo(page);
      assert.equal((await storedShape(page, 'a')).width, 20);
      assert.equal((await storedShape(page, 'b')).width, 40);
      await undo(page);
      assert.equal((await storedShape(page, 'a')).x, 20);
      assert.equal((await storedShape(page, 'b')).x, 70);
      // The records changed in place; the fields show the restored box.
      assert.equal(await field(page, 'X (mm)').inputValue(), String(Math.round((10 / PX_PER_MM) * 100) / 100));
      assert.equal(await field(page, 'Width (mm)').inputValue(), String(Math.round((80 / PX_PER_MM) * 100) / 100));
    },

  'a number field shows what is typed, an emptied field writes 0 (the smallest size), leaving it shows the store':
    async (t) => {
      const page = await openEditor(t, { shapes: [shape('rectangle', 'r', { x: 60, y: 40, width: 40, height: 20 })] });
      await design(page, (d) => d.selectShape('r'));
      const width = field(page, 'Width (mm)');
      await width.click();
      await width.press('Control+a');
      await width.press('Backspace');
      assert.equal((await storedShape(page, 'r')).width, 2.01);
      assert.equal(await width.inputValue(), '', 'the field is not refilled while typing');
      await width.pressSequentially('10.50');
      assert.equal(await width.inputValue(), '10.50');
      close((await storedShape(page, 'r')).width, 10.5 * PX_PER_MM, 'typed width');
      // Not yet a number: nothing is written.
      await width.press('Control+a');
      await width.pressSequentially('-');
      close((await storedShape(page, 'r')).width, 10.5 * PX_PER_MM, 'width after "-"');
      await field(page, 'Height (mm)').click();
      assert.equal(await width.inputValue(), '10.5');
    },

  'numbers past the sliders and step buttons are held as they were typed or loaded': async (t) => {
    const page = await openEditor(t, {
      shapes: [
        shape('rectangle', 'r', { x: 60, y: 40, width: 40, height: 20 }),
        shape('barcode', 'b', { x: 150, y: 60, width: 80, height: 40, strokeWidth: 0, fontSize: 1200, text: '12345' }),
        shape('text', 't', { x: 60, y: 90, width: 80, height: 20, strokeWidth: 0, lineHeight: 10, text: 't' }),
      ],
    });
    await design(page, (d) => d.selectShape('r'));
    const width = field(page, 'Width (mm)');
    await width.fill('1100');
    close((await storedShape(page, 'r')).width, 1100 * PX_PER_MM, 'a width of 1,100 mm');
    await field(page, 'Height (mm)').click();
    assert.equal(await width.inputValue(), '1100', 'the field shows what the design holds');
    // Loaded past the font size list and the line height slider: held, and shown as held.
    await design(page, (d) => d.selectShape('b'));
    assert.equal((await storedShape(page, 'b')).fontSize, 1200);
    assert.equal(await panel(page).getByLabel('Font Size', { exact: true }).textContent(), 'Select an option');
    await design(page, (d) => d.selectShape('t'));
    assert.equal((await storedShape(page, 't')).lineHeight, 10);
    assert.ok((await panel(page).innerText()).includes('Line Height\n10'), 'the slider shows 10');
  },

  'a line has no Height field, and its Width spans the row; inches in the labels': async (t) => {
    const page = await openEditor(t, { shapes: [shape('line', 'l', { x: 60, y: 40, width: 96, height: 1 })] });
    await design(page, (d) => d.selectShape('l'));
    assert.equal(await field(page, 'Height (mm)').count(), 0);
    const row = await panel(page).locator('input[type="number"]').first().evaluate((f) => f.closest('.grid').getBoundingClientRect().width);
    const frame = await field(page, 'Width (mm)').evaluate((f) => f.parentElement.getBoundingClientRect().width);
    close(frame, row, 'width frame spans the grid', 0.5);
    await ui(page, (u) => u.setRulerUnit('in'));
    await eventually(async () => assert.equal(await field(page, 'Width (inch)').inputValue(), '1'));
  },

  'one slider drag is one undo step; the rotation buttons wrap past 0': async (t) => {
    const page = await openEditor(t, { shapes: [shape('rectangle', 'r', { x: 60, y: 40, width: 40, height: 20, rotation: 5 })] });
    await design(page, (d) => d.selectShape('r'));
    // An edit before the drag: the history keeps the first edit after a load as its own step.
    await page.keyboard.press('ArrowRight');
    const before = await undoSteps(page);

    const slider = panel(page).getByLabel('Rotation', { exact: true });
    const box = await slider.boundingBox();
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + box.width * 0.1, y);
    await page.mouse.down();
    for (let i = 1; i <= 10; i++) {
      await page.mouse.move(box.x + box.width * (0.1 + 0.05 * i), y);
      await nextFrames(page);
    }
    await page.mouse.up();
    const dragged = (await storedShape(page, 'r')).rotation;
    assert.ok(dragged > 150 && dragged < 250, `dragged to ${dragged}`);
    assert.equal(await undoSteps(page), before + 1, 'the whole drag is one step');
    await undo(page);
    assert.deepEqual([(await storedShape(page, 'r')).rotation, (await storedShape(page, 'r')).x], [5, 61]);

    await panel(page).getByTitle('Decrease Rotation').click();
    assert.equal((await storedShape(page, 'r')).rotation, 355);
    await panel(page).getByTitle('Increase Rotation').click();
    assert.equal((await storedShape(page, 'r')).rotation, 5);
    await panel(page).getByTitle('Increase Opacity').click();
    assert.equal((await storedShape(page, 'r')).opacity, 1, 'opacity stops at 100 %');
  },

  'crop: turning it on keeps the bitmap scale, and each handle moves its edge with the size in proportion':
    async (t) => {
      // A 200 × 100 bitmap shown as a 100 × 50 px shape, cropped to its middle half across.
      const page = await openEditor(t, {
        shapes: [
          shape('image', 'img', {
            x: 100, y: 60, width: 100, height: 50, strokeWidth: 0, src: BITMAP, originalWidth: 200, originalHeight: 100,
            hasCrop: false, cropLeft: 50, cropTop: 0, cropRight: 150, cropBottom: 100,
          }),
        ],
      });
      await design(page, (d) => d.selectShape('img'));
      await panel(page).getByLabel('Crop', { exact: true }).check();
      let s = await storedShape(page, 'img');
      assert.deepEqual([s.hasCrop, s.width, s.height], [true, 50, 50]);

      const preview = panel(page).getByTestId('crop-preview');
      await eventually(async () => assert.ok((await preview.boundingBox()).height > 100, 'preview not measured'));
      const p = await preview.boundingBox();
      /**
       * Drags the thumb of a handle along its track, from where the edge is to `to` (a fraction of the
       * preview). The left and right handles run at the height of the crop's middle, the top and bottom
       * ones at its horizontal middle.
       */
      const dragHandle = async (title, to) => {
        const c = await storedShape(page, 'img');
        const across = title === 'Crop Left' || title === 'Crop Right';
        const edge = { 'Crop Left': c.cropLeft / 200, 'Crop Right': c.cropRight / 200, 'Crop Top': c.cropTop / 100, 'Crop Bottom': c.cropBottom / 100 }[title];
        const mid = across ? p.y + ((c.cropTop + c.cropBottom) / 200) * p.height : p.x + ((c.cropLeft + c.cropRight) / 400) * p.width;
        const at = (f) => (across ? { x: p.x + f * p.width, y: mid } : { x: mid, y: p.y + f * p.height });
        const start = at(edge);
        await page.mouse.move(start.x, start.y);
        await page.mouse.down();
        for (let i = 1; i <= 6; i++) {
          const q = at(edge + ((to - edge) * i) / 6);
          await page.mouse.move(q.x, q.y);
        }
        await page.mouse.up();
      };

      await dragHandle('Crop Left', 0.5);
      s = await storedShape(page, 'img');
      close(s.cropLeft, 100, 'left edge', 2);
      close(s.width, ((150 - s.cropLeft) / 100) * 50, 'width in proportion', 1e-9);
      close(s.x, 100, 'centre kept', 0);

      await dragHandle('Crop Right', 1.2);
      s = await storedShape(page, 'img');
      assert.equal(s.cropRight, 200, 'back to the full bitmap on the right');
      close(s.width, ((200 - s.cropLeft) / 100) * 50, 'width', 2);

      await dragHandle('Crop Top', 0.3);
      s = await storedShape(page, 'img');
      close(s.cropTop, 30, 'top edge', 2);
      close(s.height, ((100 - s.cropTop) / 100) * 50, 'height in proportion', 1e-9);

      await dragHandle('Crop Bottom', 0.6);
      s = await storedShape(page, 'img');
      close(s.cropBottom, 60, 'bottom edge', 2);
      const shown = s.cropBottom - s.cropTop;

      // The left handle stops one bitmap pixel before the right one.
      await dragHandle('Crop Left', 1.1);
      s = await storedShape(page, 'img');
      assert.ok(s.cropLeft < s.cropRight, `left ${s.cropLeft} passed right ${s.cropRight}`);
      assert.ok(s.width >= 2.01, `width ${s.width}`);
      assert.equal(s.cropBottom - s.cropTop, shown);

      // Off again: the whole bitmap at the scale the crop kept.
      const scale = s.width / (s.cropRight - s.cropLeft);
      await panel(page).getByLabel('Crop', { exact: true }).uncheck();
      s = await storedShape(page, 'img');
      assert.equal(s.hasCrop, false);
      close(s.width, 200 * scale, 'width of the whole bitmap', 1e-9);
    },

  'the barcode check appears and goes as the value changes, by the rule the canvas draws with': async (t) => {
    const page = await openEditor(t, {
      shapes: [shape('barcode', 'b', { x: 100, y: 50, width: 110, height: 50, strokeWidth: 0, format: 'EAN13', text: '1234567890128' })],
    });
    await design(page, (d) => d.selectShape('b'));
    const box = panel(page).getByRole('alert');
    assert.equal(await box.count(), 0);
    const value = page.getByTitle('Value', { exact: true });
    await value.fill('123');
    await eventually(async () => assert.equal(await box.count(), 1));
    const text = await box.innerText();
    for (const line of ['Invalid EAN13', 'The format requires 12 or 13 digits. The 13th digit is a checksum.', 'Example: 1234567890128']) {
      assert.ok(text.includes(line), `missing "${line}" in ${text}`);
    }
    await value.fill('1234567890128');
    await eventually(async () => assert.equal(await box.count(), 0));

    // A format that refuses the value: kept, and the box explains.
    await panel(page).getByLabel('Barcode Format').click();
    await page.getByRole('option', { name: 'Pharmacode' }).click();
    assert.equal((await storedShape(page, 'b')).text, '1234567890128');
    await eventually(async () => assert.ok((await box.innerText()).includes('Invalid Pharmacode')));
    assert.equal(await panel(page).getByLabel('Flat', { exact: true }).count(), 0);

    await panel(page).getByLabel('Display Value', { exact: true }).uncheck();
    assert.equal(await panel(page).getByText('Font Style', { exact: true }).count(), 0);
    assert.equal(await panel(page).getByText('Value Margin', { exact: true }).count(), 0);
  },

  'toggles on a mixed selection follow the lowest shape and make the selection uniform, with undo': async (t) => {
    const look = { fill: '#000000', stroke: '#ffffff', strokeWidth: 0, fontSize: 12, fontFamily: 'Arial' };
    const page = await openEditor(t, {
      shapes: [
        shape('text', 'a', { x: 60, y: 30, width: 60, height: 16, text: 'lowest', bold: true, ...look }),
        shape('path-text', 'b', { x: 160, y: 50, width: 60, height: 60, text: 'ROUND', bold: false, ...look }),
        shape('barcode', 'c', { x: 100, y: 90, width: 80, height: 30, strokeWidth: 0, format: 'CODE128', text: 'A1', displayValue: true }),
      ],
    });
    const select = (ids) => design(page, (d, ids) => { d.clearSelection(); for (const id of ids) d.selectShape(id, true); }, ids);
    const buttons = (row) => panel(page).getByRole('group', { name: row }).getByRole('button');
    const names = async (row) => buttons(row).evaluateAll((all) => all.map((b) => b.title));
    const fieldOf = async (name) => Promise.all(['a', 'b'].map(async (id) => (await storedShape(page, id))[name]));

    // A text and a path text: the attributes both take, and "Dash" alone for their outline.
    await select(['b', 'a']);
    assert.deepEqual(await names('Font Attributes'), ['Bold', 'Italic']);
    assert.deepEqual(await names('Horizontal Alignment'), ['Align Left', 'Align Center', 'Align Right']);
    assert.equal(await panel(page).getByText('Line Height').count(), 0);
    assert.equal(await panel(page).getByText('Dash', { exact: true }).count(), 1);

    const bold = panel(page).getByRole('button', { name: 'Bold', exact: true });
    assert.equal(await bold.getAttribute('aria-pressed'), 'true', 'the lowest shape is bold');
    await bold.click();
    assert.deepEqual(await fieldOf('bold'), [false, false]);
    await undo(page);
    assert.deepEqual(await fieldOf('bold'), [true, false], 'one undo restores each shape');

    const upper = panel(page).getByRole('button', { name: 'Uppercase' });
    await upper.click();
    assert.deepEqual(await fieldOf('textTransform'), ['uppercase', 'uppercase']);
    await panel(page).getByRole('button', { name: 'Lowercase' }).click();
    assert.deepEqual(await fieldOf('textTransform'), ['lowercase', 'lowercase']);
    await panel(page).getByRole('button', { name: 'Lowercase' }).click();
    assert.deepEqual(await fieldOf('textTransform'), ['none', 'none'], 'the active one again clears it');

    await panel(page).getByLabel('Dash', { exact: true }).check();
    assert.deepEqual(await fieldOf('hasStrokeDash'), [true, true]);

    // With a barcode that prints its value: Bold and Italic only, and no outline section.
    await select(['a', 'c']);
    assert.deepEqual(await names('Font Attributes'), ['Bold', 'Italic']);
    assert.equal(await panel(page).getByRole('group', { name: 'Text Transform' }).count(), 0);
    assert.equal(await panel(page).getByText('Stroke Style', { exact: true }).count(), 0);
    await panel(page).getByRole('button', { name: 'Italic', exact: true }).click();
    assert.deepEqual([(await storedShape(page, 'a')).italic, (await storedShape(page, 'c')).italic], [true, true]);
  },

  'QR levels: the chosen one is marked, each writes to every selected code, with its percentage': async (t) => {
    const page = await openEditor(t, {
      shapes: [
        shape('qrcode', 'p', { x: 60, y: 50, width: 45, height: 45, strokeWidth: 0, text: 'one', level: 'M' }),
        shape('qrcode', 'q', { x: 150, y: 50, width: 45, height: 45, strokeWidth: 0, text: 'two', level: 'H' }),
        // A design may hold a level the panel does not offer.
        shape('qrcode', 'odd', { x: 200, y: 80, width: 30, height: 30, strokeWidth: 0, text: 'odd', level: 'X' }),
      ],
    });
    const line = () => panel(page).getByText(/error correction\.$/).allTextContents();
    const levels = async () => [(await storedShape(page, 'p')).level, (await storedShape(page, 'q')).level];
    const pressed = () => panel(page).getByRole('group', { name: 'Error Correction' }).getByRole('button')
      .evaluateAll((all) => all.filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.textContent));
    await design(page, (d) => { d.selectShape('q'); d.selectShape('p', true); });
    assert.deepEqual(await pressed(), ['M'], 'the lowest code decides');
    assert.deepEqual(await line(), ['Approximately 15% error correction.']);

    await panel(page).getByRole('button', { name: 'Low' }).click();
    assert.deepEqual(await levels(), ['L', 'L']);
    await undo(page);
    assert.deepEqual(await levels(), ['M', 'H']);
    for (const [title, level, percent] of [['Low', 'L', 7], ['Medium', 'M', 15], ['Quartile', 'Q', 25], ['High', 'H', 30]]) {
      await panel(page).getByRole('button', { name: title }).click();
      assert.deepEqual(await levels(), [level, level]);
      assert.deepEqual(await pressed(), [level]);
      assert.deepEqual(await line(), [`Approximately ${percent}% error correction.`]);
    }

    await design(page, (d) => d.selectShape('odd'));
    assert.deepEqual([await pressed(), await line()], [[], []]);
  },

  'a canvas pick brings the properties back from the layers list; select-all does not': async (t) => {
    const page = await openEditor(t, {
      shapes: [shape('rectangle', 'a', { x: 60, y: 40, width: 40, height: 20 }), shape('rectangle', 'b', { x: 150, y: 60 })],
    });
    await ui(page, (u) => u.setActivePanel('layers'));
    assert.equal(await title(page), 'Layers');
    await page.keyboard.press('Control+a');
    assert.equal(await title(page), 'Layers');
    await page.keyboard.press('Escape');
    const p = await toScreen(page, { x: 60, y: 40 });
    await page.mouse.click(p.x, p.y);
    await eventually(async () => assert.equal(await title(page), 'a'));
    assert.equal(await ui(page, (u) => u.selectionSource), null);
  },

  'a section folded stays folded across selections and opens again once it was gone': async (t) => {
    const page = await openEditor(t, {
      shapes: [shape('rectangle', 'a', { x: 60, y: 40 }), shape('rectangle', 'b', { x: 150, y: 60 }), shape('circle', 'c', { x: 100, y: 80 })],
    });
    await design(page, (d) => d.selectShape('a'));
    const corner = panel(page).getByRole('button', { name: 'Corner Style' });
    await corner.click();
    assert.equal(await panel(page).getByText('Corner Radius').count(), 0);
    await design(page, (d) => d.selectShape('b'));
    assert.equal(await panel(page).getByText('Corner Radius').count(), 0, 'still folded');
    await design(page, (d) => d.selectShape('c'));
    await design(page, (d) => d.selectShape('a'));
    assert.equal(await panel(page).getByText('Corner Radius').count(), 1, 'open again');
  },
};
