import assert from 'node:assert/strict';
import { design, openEditor, selection, shape, storedShape, ui } from './editorPage.mjs';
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
