// Texts and path texts on the canvas: fitting the box to the text, and editing in place.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { installFakeBridge } from './fakeBridge.mjs';
import { design, nextFrames, openEditor, shape, stageInfo, storedShape, toScreen } from './editorPage.mjs';
import { eventually } from './helpers.mjs';

const text = (id, fields = {}) =>
  shape('text', id, { fill: '#000000', stroke: '#ffffff', strokeWidth: 0, fontSize: 12, fontFamily: 'Arial', ...fields });
const pathText = (id, fields = {}) =>
  shape('path-text', id, { fill: '#000000', stroke: '#ffffff', strokeWidth: 0, fontSize: 12, fontFamily: 'Arial', ...fields });

const box = (s) => ({ x: s.x, y: s.y, width: s.width, height: s.height, text: s.text });
const topLeft = (s) => ({ left: s.x - s.width / 2, top: s.y - s.height / 2 });
function sameCorner(a, b, what) {
  close(topLeft(a).left, topLeft(b).left, `${what} left`, 1e-9);
  close(topLeft(a).top, topLeft(b).top, `${what} top`, 1e-9);
}
const close = (actual, expected, what, tolerance = 1e-6) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not ${expected}`);

/** Konva's own laid-out size of a text in the shape's font, measured in the page. */
function laidOut(page, fields) {
  return page.evaluate((f) => {
    const node = new window.Konva.Text({ lineHeight: 1.2, ...f });
    const size = { width: node.width(), height: node.height() };
    node.destroy();
    return size;
  }, fields);
}

/** textLayouts.js, as an expression that calls it. */
const compareTextLayouts = async () =>
  `(${(await readFile(new URL('./textLayouts.js', import.meta.url), 'utf8')).trim().replace(/;$/, '')})()`;

/** The in-place editor's field, or null. */
function editorField(page) {
  return page.evaluate(() => {
    const field = document.querySelector('body > textarea');
    if (!field) return null;
    const r = field.getBoundingClientRect();
    const style = getComputedStyle(field);
    return {
      value: field.value,
      focused: document.activeElement === field,
      left: r.left,
      top: r.top,
      width: r.width,
      fontSize: style.fontSize,
      letterSpacing: style.letterSpacing,
      background: style.backgroundColor,
    };
  });
}

async function doubleClickAt(page, point) {
  await page.mouse.dblclick(point.x, point.y);
  await eventually(async () => assert.ok((await editorField(page))?.focused, 'editor not open'));
}

/** The page position of the top of a 100 × 100 path text on a circle, where its centred glyphs run. */
const glyphsOnTop = (page, s) => toScreen(page, { x: s.x, y: s.y - 50 + 6 });

/** Like openEditor, on a page of a context that has a touch screen. */
async function openTouchEditor(t, options) {
  const context = await t.context.browser().newContext({ viewport: { width: 1200, height: 800 }, hasTouch: true });
  const touch = {
    ...t,
    context,
    async openPage(path, { bridge, beforeLoad } = {}) {
      const page = await context.newPage();
      if (bridge) await installFakeBridge(page, bridge === true ? {} : bridge);
      await beforeLoad?.(page);
      await page.goto(t.baseUrl + path);
      return page;
    },
  };
  return { page: await openEditor(touch, options), close: () => context.close() };
}

export const tests = {
  'a text becomes fitted to its laid-out text once selected, keeping its top-left corner; a field change alone does not refit':
    async (t) => {
      const page = await openEditor(t, {
        shapes: [
          text('plain', { text: 'Please enter text here', x: 100, y: 40, width: 125, height: 18 }),
          text('outlined', { text: 'Outlined', x: 100, y: 80, width: 125, height: 18, strokeWidth: 2 }),
        ],
      });
      for (const [id, stroke] of [['plain', 0], ['outlined', 2]]) {
        const before = await storedShape(page, id);
        const size = await laidOut(page, { text: before.text, fontSize: 12, fontFamily: 'Arial' });
        await design(page, (d, id) => d.selectShape(id), id);
        await eventually(async () => assert.notEqual((await storedShape(page, id)).width, 125, `${id} not fitted`));
        const after = await storedShape(page, id);
        close(after.width, size.width + stroke, `${id} width`);
        close(after.height, 12 * 1.2 + stroke, `${id} height`, 1e-9);
        sameCorner(after, before, `${id} top-left`);
      }
      // Bigger type, but the selection did not change: the box stays until the text is selected anew.
      await design(page, (d) => d.updateShapes([{ id: 'outlined', props: { fontSize: 24 } }]));
      const unfitted = (await storedShape(page, 'outlined')).height;
      await new Promise((r) => setTimeout(r, 100));
      assert.equal((await storedShape(page, 'outlined')).height, unfitted);
      await design(page, (d) => d.clearSelection());
      await design(page, (d) => d.selectShape('outlined'));
      await eventually(async () => close((await storedShape(page, 'outlined')).height, 24 * 1.2 + 2, 'refitted height', 1e-9));
    },

  'texts draw as Konva lays them out: the same lines, canvas and label images at 96, 203 and 600 dpi': async (t) => {
    const page = await openEditor(t);
    const result = await page.evaluate(await compareTextLayouts());
    assert.deepEqual(result.differing, []);
    assert.ok(result.lines > 2 * result.texts, `only ${result.lines} lines in ${result.texts} texts`);
  },

  'selecting a text of 10,000 characters in a narrow box fits its box to all its lines': async (t) => {
    const value = 'label print design barcode value width height margin ribbon thermal paper roll '.repeat(130).slice(0, 10_000);
    const page = await openEditor(t, { shapes: [text('long', { text: value, wrap: 'word', x: 60, y: 20, width: 100, height: 20 })] });
    await design(page, (d) => d.selectShape('long'));
    await eventually(async () => assert.ok((await storedShape(page, 'long')).height > 1000, 'not fitted'));
    await nextFrames(page);
    const fitted = await storedShape(page, 'long');
    const lines = await page.evaluate(() => window.Konva.stages[0].findOne('#long').textArr.length);
    close(fitted.height, lines * 12 * 1.2, 'fitted height', 1e-6);
    assert.equal(fitted.width, 100);
  },

  'editing a text in place, typing and pressing Escape keeps the text; one undo brings back the old text and box': async (t) => {
    const page = await openEditor(t, { shapes: [text('t', { text: 'Old', x: 60, y: 30, width: 40, height: 14.4 })] });
    const before = box(await storedShape(page, 't'));
    const undosBefore = await design(page, (d) => d.history.past.length);
    await doubleClickAt(page, await toScreen(page, { x: 60, y: 30 }));
    assert.deepEqual(await design(page, (d) => d.selectedShapes), ['t']);
    // The whole text is selected, so typing replaces it.
    await page.keyboard.type('Longer text');
    await page.keyboard.press('Enter');
    await page.keyboard.type('two lines');
    await page.keyboard.press('Escape');
    await eventually(async () => assert.equal(await editorField(page), null));

    const edited = await storedShape(page, 't');
    assert.equal(edited.text, 'Longer text\ntwo lines');
    const size = await laidOut(page, { text: edited.text, fontSize: 12, fontFamily: 'Arial' });
    close(edited.width, size.width, 'edited width');
    close(edited.height, 2 * 14.4, 'edited height', 1e-9);
    sameCorner(edited, before, 'the top-left corner');
    assert.equal(await design(page, (d) => d.history.past.length), undosBefore + 1, 'one step for the whole edit');
    assert.equal(await page.evaluate(() => window.Konva.stages[0].findOne('#t').visible()), true, 'the node shows again');

    await design(page, (d) => d.history.undo());
    assert.deepEqual(box(await storedShape(page, 't')), before);
    await design(page, (d) => d.history.redo());
    assert.deepEqual(box(await storedShape(page, 't')), box(edited));
  },

  'the editor lies over the box at the zoom, with the letter spacing tripled, and ends on a press elsewhere or the wheel': async (t) => {
    const page = await openEditor(t, {
      shapes: [text('t', { text: 'Spaced', x: 60, y: 30, width: 60, height: 14.4, letterSpacing: 2 }), shape('rectangle', 'r', { x: 180, y: 80 })],
    });
    await doubleClickAt(page, await toScreen(page, { x: 60, y: 30 }));
    const s = await stageInfo(page);
    const field = await editorField(page);
    close(field.left, s.left + s.x + 30 * s.zoom, 'field left', 0.01);
    close(field.top, s.top + s.y + (30 - 7.2) * s.zoom - 2, 'field top', 0.01);
    close(field.width, 60 * s.zoom, 'field width', 0.01);
    assert.deepEqual([field.fontSize, field.letterSpacing, field.background], [`${12 * s.zoom}px`, '6px', 'rgba(0, 0, 0, 0)']);
    assert.equal(await page.evaluate(() => window.Konva.stages[0].findOne('#t').visible()), false, 'the node hides');

    const undos = await design(page, (d) => d.history.past.length);
    const rectangle = await toScreen(page, { x: 180, y: 80 });
    await page.mouse.click(rectangle.x, rectangle.y);
    await eventually(async () => assert.equal(await editorField(page), null));
    assert.equal(await design(page, (d) => d.history.past.length), undos, 'nothing typed, nothing recorded');
    assert.equal((await storedShape(page, 't')).text, 'Spaced');

    await doubleClickAt(page, await toScreen(page, { x: 60, y: 30 }));
    await page.keyboard.type('Wheel');
    // Over the stage, not over the field.
    const empty = await toScreen(page, { x: 150, y: 20 });
    await page.mouse.move(empty.x, empty.y);
    await page.mouse.wheel(0, -100);
    await eventually(async () => assert.equal(await editorField(page), null));
    assert.equal((await storedShape(page, 't')).text, 'Wheel');
  },

  'Enter adds no line break in a path text; its box keeps its size': async (t) => {
    const page = await openEditor(t, { shapes: [pathText('p', { text: 'Round', x: 60, y: 55, width: 100, height: 100 })] });
    await doubleClickAt(page, await glyphsOnTop(page, { x: 60, y: 55 }));
    await page.keyboard.type('Around');
    await page.keyboard.press('Enter');
    await page.keyboard.type(' we go');
    await page.keyboard.press('Escape');
    await eventually(async () => assert.equal(await editorField(page), null));
    const edited = await storedShape(page, 'p');
    assert.deepEqual(box(edited), { x: 60, y: 55, width: 100, height: 100, text: 'Around we go' });
    await design(page, (d) => d.history.undo());
    assert.equal((await storedShape(page, 'p')).text, 'Round');
  },

  'double tapping a path text opens the editor; one too small for its font draws no text': async (t) => {
    const { page, close: done } = await openTouchEditor(t, {
      shapes: [pathText('p', { text: 'Tap me', x: 60, y: 55, width: 100, height: 100 }), pathText('tiny', { x: 180, y: 55, width: 11, height: 40 })],
    });
    try {
      assert.equal(await page.evaluate(() => window.Konva.stages[0].findOne('#tiny').find('TextPath').length), 0);
      const point = await glyphsOnTop(page, { x: 60, y: 55 });
      await page.touchscreen.tap(point.x, point.y);
      await page.touchscreen.tap(point.x, point.y);
      await eventually(async () => assert.equal((await editorField(page))?.value, 'Tap me'));
      assert.deepEqual(await design(page, (d) => d.selectedShapes), ['p']);
    } finally {
      await done();
    }
  },

  'a selected path text shows its guide on the canvas but never in an image of the label': async (t) => {
    const page = await openEditor(t, { shapes: [pathText('p', { text: 'Guide', x: 60, y: 55, width: 100, height: 100 })] });
    // The guide: a line through the text's path, drawn for the editor alone.
    const guides = () => page.evaluate(() => window.Konva.stages[0].findOne('#p').find('Line').filter((n) => n.hasName('editor-only')).length);
    assert.equal(await guides(), 0);
    await design(page, (d) => d.selectShape('p'));
    await eventually(async () => assert.equal(await guides(), 1));
    await nextFrames(page);
    // The guide is grey (#bbbbbb); the glyphs are black. The image holds black or nothing.
    const greys = await page.evaluate(async () => {
      const image = new Image();
      image.src = window.__tiklonLabelImage({ pixelRatio: 2 });
      await image.decode();
      const canvas = document.createElement('canvas');
      [canvas.width, canvas.height] = [image.naturalWidth, image.naturalHeight];
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const d = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let count = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i + 3] > 200 && d[i] > 150 && d[i] < 220) count++;
      return count;
    });
    assert.equal(greys, 0);
    assert.equal(await guides(), 1, 'the guide is back on the canvas');
  },
};
