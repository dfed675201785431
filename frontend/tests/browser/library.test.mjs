// The label library against the fake bridge's in-memory label store: list, search, paging, open,
// duplicate, delete, new design and import; a slow fetch answered after a newer one.
import assert from 'node:assert/strict';
import { design, openEditor, selection, shape, toScreen, ui } from './editorPage.mjs';
import { bridgeCalls, holdNext, libraryRows, rejectWith, releaseHeld } from './fakeBridge.mjs';
import { eventually, lookAt } from './helpers.mjs';

const documentOf = (...shapes) =>
  JSON.stringify({
    className: 'Stage',
    attrs: { width: 226.77168, height: 113.38584 },
    children: [{ className: 'Layer', attrs: {}, children: shapes.map((attrs) => ({ className: 'Rect', attrs })) }],
  });

/** `count` designs, "Design 1" created first; odd ones say "odd" in their description. */
function seed(count) {
  return Array.from({ length: count }, (_, i) => {
    const n = i + 1;
    return {
      id: n,
      name: `Design ${n}`,
      description: n % 2 ? 'odd' : 'even',
      key: `Key${String(n).padStart(7, '0')}`,
      width: 50 + n,
      height: 30,
      margin: n % 3,
      shape_type: 'rectangle',
      json: documentOf(shape('rectangle', `r${n}`, { x: 40, y: 40, width: 20 + n, height: 20 })),
      created_at: `2025-01-01T00:00:${String(n).padStart(2, '0')}+00:00`,
    };
  });
}

async function openLibrary(page) {
  await ui(page, (u) => u.openOpenDialog());
  await page.getByRole('heading', { name: 'Open Label' }).waitFor();
  await eventually(async () => assert.equal(await page.getByText('Loading...').count(), 0));
}

const tileNames = (page) => page.locator('[data-design-tile] button:first-child .truncate.font-medium').allTextContents();
const footerText = (page) => page.locator('[role=dialog][aria-labelledby=library-title] > div').last().innerText();
const globals = (page) =>
  page.evaluate(() => ({
    designId: window.designId, designKey: window.designKey, labelName: window.labelName, isNewDesign: window.isNewDesign,
    labelWidth: window.labelWidth, labelMargin: window.labelMargin,
  }));
const alertTitle = (page) => page.evaluate(() => document.querySelector('.swal2-title')?.textContent ?? null);
async function alertIs(page, title) {
  await eventually(async () => assert.equal(await alertTitle(page), title));
}
const tile = (page, name) => page.locator('[data-design-tile]').filter({ hasText: name });
// By id: a modal alert hides the rest of the page from role queries.
const libraryShown = async (page) => (await page.locator('#library-title').count()) === 1;
const button = (page, name) => page.getByRole('button', { name, exact: true });

export const tests = {
  'lists 17 designs 16 to a page, then 8; searches; keeps page, size and text between showings': async (t) => {
    const page = await openEditor(t, { bridge: { library: { labels: seed(17) } } });
    await openLibrary(page);
    let names = await tileNames(page);
    assert.equal(names.length, 16);
    assert.equal(names[0], 'Design 17', 'newest first');
    assert.equal(await page.getByText('New Design', { exact: true }).count(), 1);
    assert.match(await footerText(page), /Total: 17[\s\S]*Page 1 \/ 2/);
    assert.equal(await button(page, 'Prev').isDisabled(), true);

    await button(page, 'Next').click();
    await eventually(async () => assert.deepEqual(await tileNames(page), ['Design 1']));
    assert.match(await footerText(page), /Page 2 \/ 2/);
    assert.equal(await button(page, 'Next').isDisabled(), true);

    await page.getByRole('button', { name: '16' }).click();
    await page.getByRole('option', { name: '8' }).click();
    await eventually(async () => assert.equal((await tileNames(page)).length, 8));
    assert.match(await footerText(page), /Page 1 \/ 3/);

    const search = page.getByPlaceholder('Search by name or description');
    await search.fill('Design 1');
    await search.press('Enter');
    await eventually(async () => assert.match(await footerText(page), /Total: 9[\s\S]*Page 1 \/ 2/));
    // The description is searched too, and blanks alone list everything.
    await search.fill('EVEN');
    await button(page, 'Search').click();
    await eventually(async () => assert.match(await footerText(page), /Total: 8/));
    await page.getByRole('button', { name: 'Clear search' }).click();
    assert.equal(await search.inputValue(), '');
    assert.match(await footerText(page), /Total: 8/, 'clearing the field does not fetch');
    await search.fill('   ');
    await search.press('Enter');
    await eventually(async () => assert.match(await footerText(page), /Total: 17/));

    await button(page, 'Next').click();
    await search.fill('odd');
    await button(page, 'Close').click();
    assert.equal(await libraryShown(page), false);
    await openLibrary(page);
    assert.equal(await search.inputValue(), 'odd');
    const last = (await bridgeCalls(page)).filter((c) => c.cmd === 'list_labels').at(-1);
    assert.deepEqual(last.payload.args, { keyword: 'odd', offset: 8, limit: 8 });
  },

  'opens a design, deletes it (the open design becomes unsaved), duplicates another': async (t) => {
    const page = await openEditor(t, { bridge: { library: { labels: seed(3) } } });
    await openLibrary(page);
    await tile(page, 'Design 2').locator('button').first().click();
    await alertIs(page, 'Successfully loaded "Design 2"');
    assert.equal(await libraryShown(page), false);
    assert.deepEqual(await design(page, (d) => d.shapes.map((s) => [s.id, s.width])), [['r2', 22]]);
    assert.deepEqual(await globals(page), { designId: 2, designKey: 'Key0000002', labelName: 'Design 2', isNewDesign: false, labelWidth: 52, labelMargin: 2 });

    await openLibrary(page);
    await tile(page, 'Design 2').getByRole('button', { name: 'Delete' }).click();
    await page.getByText('Are you sure you want to delete this label? This action cannot be undone.').waitFor();
    await lookAt(page, 'library-delete');
    await button(page, 'Cancel').click();
    assert.equal((await libraryRows(page)).length, 3);
    await tile(page, 'Design 2').getByRole('button', { name: 'Delete' }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Delete' }).click();
    await alertIs(page, 'Label deleted successfully');
    await eventually(async () => assert.deepEqual(await tileNames(page), ['Design 3', 'Design 1']));
    assert.deepEqual(
      (await libraryRows(page)).map((r) => r.name),
      ['Design 1', 'Design 3'],
    );
    // Still in the editor, under its name, but with no row: the next save asks for a name and inserts.
    assert.deepEqual(await globals(page), { designId: undefined, designKey: '', labelName: 'Design 2', isNewDesign: true, labelWidth: 52, labelMargin: 2 });

    await tile(page, 'Design 3').getByRole('button', { name: 'Duplicate' }).click();
    await alertIs(page, 'Duplicated "Design 3" as new label');
    assert.equal(await libraryShown(page), false);
    assert.deepEqual(await globals(page), { designId: undefined, designKey: '', labelName: 'Design 3 (Copy)', isNewDesign: true, labelWidth: 53, labelMargin: 0 });
    assert.deepEqual(await design(page, (d) => d.shapes.map((s) => s.id)), ['r3']);
    assert.equal((await libraryRows(page)).length, 2, 'nothing is stored until the copy is saved');
  },

  'imports a JSON design file, again the same file, and refuses one that is no design': async (t) => {
    const page = await openEditor(t, { bridge: { library: true } });
    const file = {
      name: 'shelf.json',
      mimeType: 'application/json',
      buffer: Buffer.from(
        JSON.stringify({
          ...JSON.parse(documentOf(shape('rectangle', 'imported', { x: 50, y: 50, width: 40, height: 30 }))),
          designSize: { width: 302.36224, height: 151.18112 },
          labelProperties: { designKey: 'FileKey001', name: 'Shelf', templateId: 0, labelWidth: 0, labelHeight: null, labelType: 'circle', margin: 1 },
        }),
      ),
    };
    const input = page.locator('input[type=file][accept=".json"]');
    for (let round = 0; round < 2; round++) {
      await openLibrary(page);
      await input.setInputFiles(file);
      await alertIs(page, 'Successfully loaded design from shelf.json');
      assert.equal(await libraryShown(page), false);
      assert.equal(await input.count(), 0);
    }
    // labelWidth 0 and labelHeight null are no sizes: the design size in px gives 80 × 40 mm, and the
    // bottom bar then makes the circle as high as it is wide.
    await eventually(async () => assert.equal(await page.evaluate(() => window.labelHeight), 80));
    const g = await page.evaluate(() => [window.labelName, window.designKey, window.labelWidth, window.labelHeight, window.labelType, window.labelMargin, window.isNewDesign]);
    assert.deepEqual(g, ['Shelf', 'FileKey001', 80, 80, 'circle', 1, true]);
    assert.deepEqual(await design(page, (d) => d.shapes.map((s) => s.id)), ['imported']);

    await openLibrary(page);
    await input.setInputFiles({ name: 'notes.json', mimeType: 'application/json', buffer: Buffer.from('{"notes": []}') });
    await alertIs(page, 'Open Failed');
    assert.equal(await page.locator('.swal2-html-container').textContent(), 'Invalid design file format. Please select a valid design file.');
    assert.equal(await libraryShown(page), true);
  },

  'a file with a field of the wrong type loads, and the window stays drawn at a click on the shape and in the layers panel':
    async (t) => {
      const page = await openEditor(t, { bridge: { library: true } });
      const input = page.locator('input[type=file][accept=".json"]');
      const box = { x: 60, y: 40, width: 60, height: 30 };
      const files = [
        ['fill.json', shape('rectangle', 'r', { ...box, fill: true })],
        ['stroke.json', shape('rectangle', 'r', { ...box, stroke: 12345 })],
        ['name.json', shape('text', 't', { ...box, name: { toString: 1 }, fontFamily: { toString: 1 } })],
      ];
      for (const [name, record] of files) {
        await openLibrary(page);
        await input.setInputFiles({ name, mimeType: 'application/json', buffer: Buffer.from(documentOf(record)) });
        await alertIs(page, `Successfully loaded design from ${name}`);
        const at = await toScreen(page, box);
        await page.mouse.click(at.x, at.y);
        await eventually(async () => assert.deepEqual(await selection(page), [record.id]));
        await page.getByRole('button', { name: 'Layers', exact: true }).click();
        assert.equal(await page.getByRole('textbox', { name: 'Layer name' }).inputValue(), record.id);
        await lookAt(page, `wrong-type-${name}`);
        assert.equal(await page.locator('.swal2-icon-error').count(), 0, 'no view failed');
      }
    },

  'refuses a file whose label or size the editor cannot hold, and keeps the open design': async (t) => {
    const page = await openEditor(t, { shapes: [shape('rectangle', 'kept')], bridge: { library: true } });
    const input = page.locator('input[type=file][accept=".json"]');
    const fileOf = (name, content) => ({ name, mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(content)) });
    const label = (labelWidth, labelHeight) => ({ designKey: '', name: 'Big', templateId: 0, labelWidth, labelHeight, labelType: 'rectangle' });
    const files = [
      [fileOf('huge-label.json', { ...JSON.parse(documentOf(shape('rectangle', 'a'))), labelProperties: label(1_000_000, 1_000_000) }),
        'Label width cannot be greater than 200mm (200mm)'],
      [fileOf('crowded.json', JSON.parse(documentOf(...Array.from({ length: 2001 }, (_, i) => shape('rectangle', `s${i}`))))),
        'The design has too many shapes: 2001. A design can hold at most 2000 shapes.'],
      [fileOf('long-text.json', JSON.parse(documentOf(shape('text', 't', { text: 'x'.repeat(100_000) })))),
        'The design holds a text of 100000 characters. A text can have at most 10000 characters.'],
      // A field no kind knows, holding a list 29,000 deep (58 KB): its export would run for minutes.
      [{ name: 'deep-note.json', mimeType: 'application/json',
        buffer: Buffer.from(documentOf(shape('rectangle', 'n', { note: 'DEEP' })).replace('"DEEP"', `${'['.repeat(29_000)}${']'.repeat(29_000)}`)) },
        'The design holds a value nested more than 16 levels deep. A value can be nested at most 16 levels deep.'],
    ];
    const before = await globals(page);
    for (const [file, message] of files) {
      await openLibrary(page);
      await input.setInputFiles(file);
      await alertIs(page, 'Open Failed');
      assert.equal(await page.locator('.swal2-html-container').textContent(), message);
      assert.equal(await libraryShown(page), true, 'the library stays open');
      assert.deepEqual(await globals(page), before);
      assert.deepEqual(await design(page, (d) => d.shapes.map((s) => s.id)), ['kept']);
      await page.locator('.swal2-confirm').click();
      await button(page, 'Close').click();
    }
  },

  'files that loaded and then failed to save or lost a shape: each saves and opens again whole': async (t) => {
    const page = await openEditor(t, { bridge: { library: true } });
    const input = page.locator('input[type=file][accept=".json"]');
    const box = { x: 60, y: 40, width: 80, height: 30 };
    // "~" stands for the escape \ud800 of a lone surrogate, which JSON lets into any string.
    const lone = (text) => text.replace(/~/g, '\\ud800');
    const files = [
      ['lone.json', lone(JSON.stringify({
        ...JSON.parse(documentOf(shape('text', 't', { ...box, text: 'a~b' }), shape('barcode', 'b', { ...box, text: '12~' }), shape('qrcode', 'q', { ...box, text: 'q~' }))),
        labelProperties: { designKey: '', name: 'Box~', templateId: 0, labelWidth: 60, labelHeight: 30, labelType: 'rectangle' },
      })), 'Box\ufffd', [['t', 'a\ufffdb'], ['b', '12\ufffd'], ['q', 'q\ufffd']]],
      // The save leaves out a shape of this id: it is taken under another.
      ['grid.json', documentOf(shape('rectangle', 'grid-layer', { ...box, text: 'grid' })), 'Grid', [[null, 'grid']]],
    ];
    for (const [name, text, saveAs, expected] of files) {
      await openLibrary(page);
      await input.setInputFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
      await alertIs(page, `Successfully loaded design from ${name}`);
      const loaded = await design(page, (d) => d.shapes.map((s) => [s.id, s.text]));
      assert.deepEqual(loaded.map(([id, text]) => [expected.some(([e]) => e === null) ? null : id, text]), expected);
      await page.keyboard.press('Control+s');
      const field = page.locator('#nameInput');
      await field.waitFor();
      await field.fill(saveAs);
      await field.press('Enter');
      await alertIs(page, `Design "${saveAs}" saved successfully!`);
      const key = await page.evaluate(() => window.designKey);

      await design(page, (d) => d.loadDesign([]));
      await openLibrary(page);
      await page.locator(`[data-design-tile="${key}"] > button`).click();
      await alertIs(page, `Successfully loaded "${saveAs}"`);
      assert.deepEqual(await design(page, (d) => d.shapes.map((s) => [s.id, s.text])), loaded, `${name}: opened again whole`);
    }
  },

  'the footer keeps both groups on one line in the smallest window, also with a large total': async (t) => {
    // 1200 px is the main window's least width: the panel is 900 px there.
    for (const bridge of [{ library: { labels: seed(201) } }, { library: true, handlers: { list_labels: [[], 123456] } }]) {
      const page = await openEditor(t, { bridge });
      await openLibrary(page);
      const rows = await page.evaluate(() => {
        const footer = document.querySelector('[role=dialog][aria-labelledby=library-title] > div:last-child');
        const box = (e) => e.getBoundingClientRect();
        const inner = box(footer);
        const padding = parseFloat(getComputedStyle(footer).paddingRight);
        const items = [...footer.children].flatMap((group) => [...group.children]).filter((e) => box(e).width > 0);
        return {
          groups: [...footer.children].map((g) => Math.round(box(g).top)),
          itemTops: [...new Set(items.map((e) => Math.round(box(e).top + box(e).height / 2)))],
          overflow: Math.max(...items.map((e) => box(e).right)) - (inner.right - padding),
          search: box(footer.querySelector('input[placeholder^="Search"]')).width,
          text: footer.innerText.replace(/\s+/g, ' '),
        };
      });
      assert.equal(new Set(rows.groups).size, 1, `both groups on one row: ${rows.groups} (${rows.text})`);
      assert.equal(rows.itemTops.length, 1, `every control on one line: ${rows.itemTops}`);
      assert.ok(rows.overflow <= 0, `nothing past the footer's right edge: ${rows.overflow} px`);
      assert.ok(rows.search >= 160, `the search field keeps room to type: ${rows.search} px`);
      await lookAt(page, `library-footer-${(await footerText(page)).match(/Total: (\d+)/)[1]}`);
    }
  },

  'a slow fetch answered after a newer one changes nothing': async (t) => {
    const page = await openEditor(t, { bridge: { library: { labels: seed(17) } } });
    await openLibrary(page);
    await holdNext(page, 'list_labels');
    await button(page, 'Next').click(); // page 2, held
    await page.getByText('Loading...').waitFor();
    await page.getByRole('button', { name: '16' }).click();
    await page.getByRole('option', { name: '8' }).click(); // page 1 at 8 a page, answered at once
    await eventually(async () => assert.equal((await tileNames(page)).length, 8));
    assert.equal(await releaseHeld(page, 'list_labels'), true);
    // Give the released answer its turn, then check that it was dropped.
    await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
    assert.equal((await tileNames(page)).length, 8);
    assert.match(await footerText(page), /Total: 17[\s\S]*Page 1 \/ 3/);
    assert.equal(await page.getByText('Loading...').count(), 0);
  },

  'an empty library shows the New Design tile alone, which starts a new design; neither Escape nor a click beside it closes it': async (t) => {
    const page = await openEditor(t, { shapes: [shape('rectangle', 'old')], bridge: { library: true } });
    await openLibrary(page);
    assert.deepEqual(await tileNames(page), []);
    assert.match(await footerText(page), /Total: 0[\s\S]*Page 1 \/ 1/);
    assert.equal(await button(page, 'Prev').isDisabled(), true);
    assert.equal(await button(page, 'Next').isDisabled(), true);
    await lookAt(page, 'library-empty');
    // Over the short grid the page-size list reaches above the panel's body, and is not cut off there.
    await page.getByRole('button', { name: '16' }).click();
    await page.getByRole('option', { name: '8' }).click({ trial: true });
    await lookAt(page, 'library-empty-page-sizes');
    await page.keyboard.press('Escape');
    assert.equal(await page.getByRole('listbox').count(), 0);
    // Neither Escape nor a click beside the panel closes the library.
    await page.keyboard.press('Escape');
    await page.mouse.click(5, 400);
    assert.equal(await libraryShown(page), true);
    // 900 px wide, but at most 95 % of a narrow window.
    const panelWidth = () => page.getByRole('dialog', { name: 'Open Label' }).evaluate((e) => e.getBoundingClientRect().width);
    assert.equal(await panelWidth(), 900);
    await page.setViewportSize({ width: 800, height: 800 });
    assert.equal(await panelWidth(), 760);
    await page.setViewportSize({ width: 1200, height: 800 });

    await page.getByText('New Design', { exact: true }).click();
    // The size is chosen in the label setup dialog where the build has it, else the current one is kept.
    const setup = page.getByRole('heading', { name: 'Label Setup' });
    await eventually(async () => assert.ok((await setup.count()) === 1 || !(await libraryShown(page))));
    if (await setup.count()) {
      await lookAt(page, 'library-label-setup');
      await button(page, 'Apply Changes').click();
    }
    await eventually(async () => assert.equal(await libraryShown(page), false));
    assert.deepEqual(await design(page, (d) => d.shapes), []);
    const g = await page.evaluate(() => [window.designId, window.designKey, window.labelName, window.isNewDesign]);
    assert.deepEqual(g, [undefined, '', '', true]);
  },

  'a dozen designs saved through the save flow show with their thumbnails': async (t) => {
    const page = await openEditor(t, { bridge: { library: true } });
    const count = await page.evaluate(async () => {
      const { design } = window.__tiklonStores;
      const kinds = [
        ['rectangle', { fill: '#2563eb', stroke: '#1e3a8a', strokeWidth: 2 }],
        ['circle', { fill: '#f59e0b', stroke: '#92400e' }],
        ['text', { text: 'SALE' }],
        ['barcode', { text: '123456789' }],
        ['qrcode', { text: 'https://example.com' }],
        ['polygon', { sides: 3, fill: '#10b981', stroke: '#065f46' }],
      ];
      for (let i = 0; i < 12; i++) {
        const width = [60, 50, 80, 40][i % 4];
        Object.assign(window, { labelWidth: width, labelHeight: i % 3 ? 30 : width, labelType: i % 5 === 4 ? 'circle' : 'rectangle', designId: 0, designKey: '', isNewDesign: false, labelName: `Shelf label ${i + 1}` });
        window.dispatchEvent(new CustomEvent('labelSizeChanged', { detail: { width, height: window.labelHeight } }));
        const { width: w, height: h } = design.getState().canvasSizePixels;
        design.getState().loadDesign([]);
        for (const j of [0, 1, 2]) {
          const [type, fields] = kinds[(i + j) % kinds.length];
          design.getState().addShape(type, { x: (w * (j + 1)) / 4, y: h / 2 + ((j - 1) * h) / 6, width: w / 4, height: h / 3, ...fields });
        }
        design.getState().clearSelection();
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        await window.saveDialogRef.handleSave();
      }
      return 12;
    });
    const rows = await libraryRows(page);
    assert.equal(rows.length, count);
    assert.ok(rows.every((r) => r.thumbnail_base64.startsWith('data:image/png;base64,')), 'every design has its thumbnail');
    await openLibrary(page);
    await eventually(async () => assert.equal(await page.locator('[data-design-tile] img').count(), 12));
    const loaded = await page.locator('[data-design-tile] img').evaluateAll((images) => images.every((i) => i.complete && i.naturalWidth === 200));
    assert.ok(loaded, 'the thumbnails are drawn, 200 px wide');
    await page.evaluate(() => new Promise((r) => setTimeout(r, 2500))); // the last save's toast goes
    await lookAt(page, 'library-dozen');
    // The page-size list opens upwards from the footer, over the grid.
    await page.getByRole('button', { name: '16' }).click();
    await page.getByRole('listbox').waitFor();
    await lookAt(page, 'library-page-sizes');
  },

  'a failed fetch hides the grid and says why': async (t) => {
    const page = await openEditor(t, { bridge: { library: true, handlers: { list_labels: rejectWith('DB open error: unable to open database file') } } });
    await ui(page, (u) => u.openOpenDialog());
    await page.getByText('Cannot get label list').waitFor();
    assert.equal(await page.getByText('⚠️ Error').count(), 1);
    assert.equal(await page.getByText('New Design', { exact: true }).count(), 0);
  },
};
