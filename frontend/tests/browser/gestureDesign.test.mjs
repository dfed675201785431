// Gestures held while the design changes under them: another design opened meanwhile (every load:
// the library, an import, a new design) ends a drag or a resize without a write into it, whether its
// shapes have the ids of the dragged ones or others; a Delete during a drag leaves no empty undo step.
import assert from 'node:assert/strict';
import { eventually } from './helpers.mjs';
import { design, drag, nextFrames, openEditor, shape, toScreen, transformerAnchor } from './editorPage.mjs';

/** `count` small rectangles in rows of ten, their ids `prefix` and a number; the first's centre at 30, 20. */
const rows = (prefix, count) =>
  Array.from({ length: count }, (_, i) =>
    shape('rectangle', `${prefix}${i}`, { x: 30 + (i % 10) * 16, y: 20 + Math.floor(i / 10) * 16, width: 10, height: 10, fill: '#60a5fa' }),
  );

/** Where each gesture takes hold: the first shape's middle, the selection's bottom-right handle. */
const GRIPS = {
  drag: (page) => toScreen(page, { x: 30, y: 20 }),
  resize: (page) => transformerAnchor(page, '.bottom-right'),
};

/**
 * The design as the store holds it, its undo steps and unsaved mark, whether Konva still drags or
 * transforms, and the shape nodes that stand elsewhere than their records or keep a scale.
 */
function editorState(page) {
  return page.evaluate(() => {
    const { design, document } = window.__tiklonStores;
    const d = design.getState();
    const records = new Map(d.shapes.map((s) => [s.id, s]));
    const stage = window.Konva.stages[0];
    const stray = stage
      .getLayers()[0]
      .getChildren()
      .filter((n) => records.has(n.id()))
      .filter((n) => {
        const s = records.get(n.id());
        return n.x() !== s.x || n.y() !== s.y || n.rotation() !== s.rotation || n.scaleX() !== 1 || n.scaleY() !== 1;
      })
      .map((n) => n.id());
    return {
      shapes: JSON.stringify(d.shapes),
      steps: d.history.past.items.map((entry) => entry.command),
      unsaved: document.getState().hasUnsavedChanges,
      held: window.Konva.DD.isDragging || stage.findOne('Transformer').isTransforming(),
      stray,
    };
  });
}

/** Loads the records as the design, afresh, and answers the store's shapes as loaded. */
function load(page, records) {
  return page.evaluate((records) => {
    const store = window.__tiklonStores.design;
    store.getState().loadDesign(records);
    return JSON.stringify(store.getState().shapes);
  }, records);
}

/** Moves the held pointer from `from` by `count` steps of (6, 4) px past `done` steps, a frame after each. */
async function moveOn(page, from, done, count) {
  for (let i = done + 1; i <= done + count; i++) {
    await page.mouse.move(from.x + i * 6, from.y + i * 4);
    await nextFrames(page);
  }
}

/**
 * Holds `gesture` on 1 and on 50 selected shapes while a design of the same ids and one of other ids
 * is loaded, then releases: what went wrong in each case, told together. Then the same gesture of the
 * design opened last is one undo step, as ever.
 */
async function heldWhileLoaded(t, gesture) {
  const page = await openEditor(t, { shapes: rows('s', 1) });
  const faults = [];
  for (const count of [1, 50]) {
    for (const [ids, opened] of [
      ['the same ids', rows('s', count)],
      ['other ids', rows('o', count)],
    ]) {
      await load(page, rows('s', count));
      await design(page, (d) => d.selectAllShapes());
      await nextFrames(page);
      const before = await design(page, (d) => JSON.stringify(d.shapes[0]));
      const grip = await GRIPS[gesture](page);
      await page.mouse.move(grip.x, grip.y);
      await page.mouse.down();
      await moveOn(page, grip, 0, 6);
      // A lone shape is written while the gesture goes on (a drag at the panels' pace): once it was.
      if (count === 1) await eventually(async () => assert.notEqual(await design(page, (d) => JSON.stringify(d.shapes[0])), before));

      const loaded = await load(page, opened);
      const held = (await editorState(page)).held;
      await moveOn(page, grip, 6, 3);
      await page.mouse.up();
      await nextFrames(page);
      await nextFrames(page);
      const after = await editorState(page);
      const wrong = [
        held && 'the gesture went on after the load',
        after.shapes !== loaded && 'the design changed',
        after.steps.length && `undo steps ${after.steps}`,
        after.unsaved && 'marked unsaved',
        after.stray.length && `${after.stray.length} nodes apart from their records`,
      ].filter(Boolean);
      if (wrong.length) faults.push(`${gesture} of ${count} with ${ids}: ${wrong.join(', ')}`);
    }
  }
  assert.ok(faults.length === 0, `\n${faults.join('\n')}`);

  await design(page, (d) => d.selectShape('o0'));
  await nextFrames(page);
  const grip = await GRIPS[gesture](page);
  const shapeBefore = await design(page, (d) => JSON.stringify(d.shapes[0]));
  await drag(page, grip, { x: grip.x + 40, y: grip.y + 20 });
  await nextFrames(page);
  const after = await editorState(page);
  assert.deepEqual([after.steps, after.unsaved, after.stray], [['update'], true, []], `a ${gesture} after them`);
  assert.notEqual(JSON.stringify(JSON.parse(after.shapes)[0]), shapeBefore, `the shape changed by the ${gesture}`);
}

export const tests = {
  'a drag held while another design is opened writes nothing into it, and the canvas draws it as loaded': (t) => heldWhileLoaded(t, 'drag'),
  'a resize held while another design is opened writes nothing into it, and the canvas draws it as loaded': (t) => heldWhileLoaded(t, 'resize'),

  'a Delete during a drag of one shape is undone by the first Ctrl+Z': async (t) => {
    const page = await openEditor(t, { shapes: rows('s', 2) });
    await design(page, (d) => d.selectShape('s0'));
    await nextFrames(page);
    const grip = await toScreen(page, { x: 30, y: 20 });
    await page.mouse.move(grip.x, grip.y);
    await page.mouse.down();
    await moveOn(page, grip, 0, 6);
    // Written at the panels' pace meanwhile.
    await eventually(async () => assert.notEqual(await design(page, (d) => d.shapes[0].x), 30));
    await page.keyboard.press('Delete');
    await moveOn(page, grip, 6, 2);
    await page.mouse.up();
    await nextFrames(page);
    const deleted = await editorState(page);
    assert.deepEqual(deleted.steps, ['delete'], 'undo steps');
    assert.deepEqual(JSON.parse(deleted.shapes).map((s) => s.id), ['s1']);
    await page.keyboard.press('Control+z');
    await nextFrames(page);
    assert.deepEqual(await design(page, (d) => d.shapes.map((s) => s.id)), ['s1', 's0'], 'the first Ctrl+Z brings it back');
  },
};
