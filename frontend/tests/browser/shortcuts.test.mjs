import assert from 'node:assert/strict';
import { design, nextFrames, openEditor, selection, shape, storedShape, ui } from './editorPage.mjs';
import { eventually, lookAt } from './helpers.mjs';

const threeShapes = [
  shape('rectangle', 'a', { x: 30, y: 30, width: 30, height: 30 }),
  shape('rectangle', 'b', { x: 110, y: 30, width: 30, height: 30 }),
  shape('rectangle', 'c', { x: 190, y: 30, width: 30, height: 30 }),
];

const ids = (page) => design(page, (d) => d.shapes.map((s) => s.id));

/** Adds a field of the given markup to the page and focuses it. */
async function focusField(page, html) {
  await page.evaluate((html) => {
    document.body.insertAdjacentHTML('beforeend', html);
    const field = document.body.lastElementChild;
    field.id = 'probe';
    field.focus();
  }, html);
}

/** The page's selected text, as the browser would copy it. */
const selectedText = (page) => page.evaluate(() => document.getSelection().toString());

/** Counts calls of the page-wide save handle, and whether each Ctrl+S reached the page with its default prevented. */
function watchSaves(page) {
  return page.evaluate(() => {
    window.__saves = 0;
    window.__prevented = [];
    window.saveDialogRef = { handleSave: () => void window.__saves++, showSavePrompt: () => {} };
    window.addEventListener('keydown', (e) => {
      if (e.key.toLowerCase() === 's') window.__prevented.push(e.defaultPrevented);
    });
  });
}

/** Presses the keys one after another within one task of the page, as a window hands on keys that queued. */
function pressAtOnce(page, keys) {
  return page.evaluate((keys) => {
    for (const [key, shiftKey = false, ctrlKey = false] of keys) {
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey, ctrlKey, bubbles: true, cancelable: true }));
    }
  }, keys);
}

/** The shapes' places and the history's entries, once the shapes' nodes show the design. */
async function placesAndSteps(page) {
  const look = () =>
    page.evaluate(() => {
      const { shapes, history } = window.__tiklonStores.design.getState();
      const node = (id) => window.Konva.stages[0].findOne(`#${id}`);
      return {
        stored: shapes.map((s) => [s.x, s.y]),
        drawn: shapes.map((s) => [node(s.id).x(), node(s.id).y()]),
        steps: JSON.stringify(history.past.items),
      };
    });
  await eventually(async () => {
    const { stored, drawn } = await look();
    assert.deepEqual(drawn, stored, 'the nodes show the design');
  });
  const { stored, steps } = await look();
  return { stored, steps };
}

export const tests = {
  'typing in a text field, text area or editable text never triggers a shortcut': async (t) => {
    const page = await openEditor(t, { shapes: threeShapes });
    await design(page, (d) => d.selectShape('b'));
    for (const html of ['<input type="text">', '<textarea></textarea>', '<div contenteditable="true"></div>']) {
      await focusField(page, html);
      await page.keyboard.type('abc');
      for (const key of ['Escape', 'Delete', 'Backspace', 'Control+a', 'ArrowLeft', 'Control+z', 'Control+x']) {
        await page.keyboard.press(key);
      }
      assert.deepEqual(await ids(page), ['a', 'b', 'c'], html);
      assert.deepEqual(await selection(page), ['b'], html);
      assert.equal((await storedShape(page, 'b')).x, 110, html);
      await page.evaluate(() => document.getElementById('probe').remove());
    }
  },

  'Delete, Ctrl+A and Escape act on the design when no field has the focus': async (t) => {
    const page = await openEditor(t, { shapes: threeShapes });
    await design(page, (d) => d.selectShape('b'));
    await page.keyboard.press('Delete');
    assert.deepEqual(await ids(page), ['a', 'c']);
    await page.keyboard.press('Control+a');
    assert.deepEqual(await selection(page), ['a', 'c']);
    await page.keyboard.press('Escape');
    assert.deepEqual(await selection(page), []);
  },

  'arrows move the selection by 1 or, with Shift, 10; Ctrl+Z undoes and Ctrl+Shift+Z redoes': async (t) => {
    const page = await openEditor(t, { shapes: threeShapes });
    await design(page, (d) => d.selectShape('a'));
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+ArrowDown');
    assert.deepEqual([(await storedShape(page, 'a')).x, (await storedShape(page, 'a')).y], [31, 40]);
    await page.keyboard.press('Control+z');
    assert.equal((await storedShape(page, 'a')).y, 30);
    await page.keyboard.press('Control+Shift+Z');
    assert.equal((await storedShape(page, 'a')).y, 40);
    await page.keyboard.press('Control+Shift+Y');
    await page.keyboard.press('Control+y');
    assert.equal((await storedShape(page, 'a')).y, 40);
  },

  'presses that come faster than the canvas follows move and record as presses one by one, and the canvas shows them before anything else acts':
    async (t) => {
      // Right after a load (the first press stays a step of its own), then a turn to another axis and a
      // locked shape among the selected: a run of Right, two of Shift+Down, one Left, and two undos.
      const shapes = [...threeShapes.slice(0, 2), { ...threeShapes[2], locked: true }];
      const keys = [['ArrowRight'], ['ArrowRight'], ['ArrowRight'], ['ArrowDown', true], ['ArrowDown', true], ['ArrowLeft']];
      const undos = [['z', false, true], ['z', false, true]];
      const run = async (pressAll) => {
        const page = await openEditor(t, { shapes });
        await design(page, (d) => ['a', 'c'].forEach((id) => d.selectShape(id, true)));
        await pressAll(page, keys);
        await nextFrames(page);
        const pressed = await placesAndSteps(page);
        await pressAll(page, undos);
        await nextFrames(page);
        return [pressed, await placesAndSteps(page)];
      };
      const apart = await run(async (page, keys) => {
        for (const key of keys) {
          await pressAtOnce(page, [key]);
          await nextFrames(page);
        }
      });
      const together = await run(pressAtOnce);
      assert.deepEqual(apart[0].stored, [[32, 50], [110, 30], [192, 50]]);
      assert.deepEqual(together, apart);

      // Held presses are drawn before an image of the label, a press of the pointer or another key finds the shapes.
      const page = await openEditor(t, { shapes: threeShapes });
      await design(page, (d) => d.selectShape('a'));
      const found = await page.evaluate(async () => {
        const node = () => window.Konva.stages[0].findOne('#a').x();
        const press = async (key, ctrlKey = false) => {
          document.body.dispatchEvent(new KeyboardEvent('keydown', { key, ctrlKey, bubbles: true }));
          await Promise.resolve();
        };
        // Within one task every press after the first waits for the frame of a following.
        await press('ArrowRight');
        await press('ArrowRight');
        const held = [node()];
        window.__tiklonLabelImage({ pixelRatio: 1 });
        const shown = [node()];
        await press('ArrowRight');
        held.push(node());
        window.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
        await Promise.resolve();
        shown.push(node());
        await press('ArrowRight');
        held.push(node());
        await press('/', true);
        shown.push(node());
        return { held, shown };
      });
      assert.deepEqual(found.shown, [32, 33, 34], 'an image of the label, a pointer press and a shortcut find the shapes moved');
      assert.ok(found.held.every((x, i) => x < found.shown[i]), `the presses wait for the frame until then: ${found.held}`);
    },

  'arrows with no selection change and record nothing': async (t) => {
    const page = await openEditor(t, { shapes: threeShapes });
    for (const key of ['ArrowLeft', 'Shift+ArrowUp', 'ArrowRight', 'ArrowDown']) await page.keyboard.press(key);
    assert.deepEqual(await design(page, (d) => d.shapes.map((s) => [s.x, s.y])), [[30, 30], [110, 30], [190, 30]]);
    assert.equal(await design(page, (d) => d.history.canUndo), false);
  },

  'Ctrl+S starts a save, also inside a text field; Ctrl+Shift+S and Command+S do not': async (t) => {
    const page = await openEditor(t);
    await watchSaves(page);
    await page.keyboard.press('Control+s');
    await focusField(page, '<input type="text">');
    await page.keyboard.press('Control+s');
    assert.equal(await page.evaluate(() => window.__saves), 2);
    await page.keyboard.press('Control+Shift+S');
    await page.keyboard.press('Meta+s');
    assert.equal(await page.evaluate(() => window.__saves), 2);
    // Without the save handle the shortcut still keeps the browser from handling it.
    await page.evaluate(() => delete window.saveDialogRef);
    await page.keyboard.press('Control+s');
    assert.deepEqual(await page.evaluate(() => window.__prevented), [true, true, false, false, true]);
  },

  'no text of the page is selected: Ctrl+A under a modal alert selects nothing, after it the shapes; a field selects its own':
    async (t) => {
      const page = await openEditor(t, { shapes: threeShapes, bridge: { library: true } });
      await ui(page, (u) => u.openOpenDialog());
      await page.locator('input[type=file][accept=".json"]').setInputFiles({
        name: 'notes.json',
        mimeType: 'application/json',
        buffer: Buffer.from('this is not json'),
      });
      await page.locator('.swal2-confirm').waitFor();
      // The alert stops key events: the editor never sees the key, and the browser's select-all finds
      // nothing it may select.
      await page.keyboard.press('Control+a');
      await lookAt(page, 'select-all-under-alert');
      assert.equal(await selectedText(page), '');
      assert.deepEqual(await selection(page), []);
      await page.keyboard.press('Enter');
      await page.locator('.swal2-container').waitFor({ state: 'detached' });
      assert.equal(await page.locator('#library-title').count(), 1, 'the library stays open');
      // With the library over the editor the shortcut acts on the design behind it.
      await page.keyboard.press('Control+a');
      assert.deepEqual(await selection(page), ['a', 'b', 'c']);
      assert.equal(await selectedText(page), '');

      await page.getByRole('button', { name: 'Close', exact: true }).click();
      await page.keyboard.press('Escape');
      const words = await page.getByText('Keyboard Shortcuts').boundingBox();
      await page.mouse.move(words.x + 2, words.y + words.height / 2);
      await page.mouse.down();
      await page.mouse.move(700, 400, { steps: 5 });
      await page.mouse.up();
      assert.equal(await selectedText(page), '', 'a drag over the chrome selects nothing');
      // A selection made some other way is dropped.
      await page.evaluate(() => document.getSelection().selectAllChildren(document.querySelector('.app-sidebar')));
      await eventually(async () => assert.equal(await selectedText(page), ''));

      await ui(page, (u) => u.openOpenDialog());
      const search = page.getByPlaceholder('Search by name or description');
      await search.fill('shelf');
      await search.press('Control+a');
      assert.deepEqual(await search.evaluate((f) => [f.selectionStart, f.selectionEnd]), [0, 5]);
    },
};
