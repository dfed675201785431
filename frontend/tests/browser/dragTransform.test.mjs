// Drags and transforms of the selection with the real mouse: what a drag draws, snapping while the
// pointer moves, handles that would flip a box, group drags that snap, locked shapes inside a
// selection, and transforms of several shapes undone.
import assert from 'node:assert/strict';
import { eventually } from './helpers.mjs';
import { design, drag, nextFrames, openEditor, shape, shapeNode, stageInfo, storedShape, toScreen, transformerAnchor } from './editorPage.mjs';

const near = (actual, expected, within, what) =>
  assert.ok(Math.abs(actual - expected) <= within, `${what}: ${actual} is not ${expected} ± ${within}`);

/** The snap guides on the canvas: x of each vertical one, y of each horizontal one. */
function guides(page) {
  return page.evaluate(() => {
    const lines = window.Konva.stages[0].find((n) => n.getAttr('stroke') === '#ef4444');
    const points = lines.map((l) => l.points());
    return {
      vertical: points.filter((p) => p[0] === p[2]).map((p) => p[0]),
      horizontal: points.filter((p) => p[1] === p[3]).map((p) => p[1]),
    };
  });
}

/** Selects the ids as a user would, the first by a press and the others with Shift. */
async function selectByMouse(page, shapes) {
  for (const [i, s] of shapes.entries()) {
    const at = await toScreen(page, { x: s.x, y: s.y });
    if (i > 0) await page.keyboard.down('Shift');
    await page.mouse.click(at.x, at.y);
    if (i > 0) await page.keyboard.up('Shift');
  }
  await nextFrames(page);
}

/** Presses at `from` and moves through the design points `path` (page px per design px = zoom), calling `check` at each. */
async function dragThrough(page, from, path, check) {
  const { zoom } = await stageInfo(page);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  let last = from;
  for (const [dx, dy, ...expected] of path) {
    const to = { x: from.x + dx * zoom, y: from.y + dy * zoom };
    const steps = Math.max(2, Math.ceil(Math.hypot(to.x - last.x, to.y - last.y) / 6));
    await page.mouse.move(to.x, to.y, { steps });
    last = to;
    await nextFrames(page);
    await check(...expected);
  }
  await page.mouse.up();
  await nextFrames(page);
}

/**
 * How far the layer's canvas is from the layer drawn node by node onto a canvas of its own: the number
 * of pixels off by more than `within` steps of 255. Redrawn whole, only the rounding of a bitmap laid
 * over the ones below differs (a few steps where see-through edges overlap); redrawn in part during a
 * gesture, edges that cross into the part are anti-aliased differently (chromium by up to some 60
 * steps), while an opaque shape or outline missing or left behind is off by far more.
 */
function offFromFullDrawing(page, within = 4) {
  return page.evaluate((within) => {
    const stage = window.Konva.stages[0];
    const layer = stage.getLayers()[0];
    const shown = layer.getCanvas();
    const ratio = shown.getPixelRatio();
    const full = layer.toCanvas({ x: 0, y: 0, width: stage.width(), height: stage.height(), pixelRatio: ratio });
    const a = shown.getContext().getImageData(0, 0, shown.width, shown.height).data;
    const b = full.getContext('2d').getImageData(0, 0, full.width, full.height).data;
    let off = 0;
    for (let i = 0; i < a.length; i += 4) {
      const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]), Math.abs(a[i + 3] - b[i + 3]));
      if (d > within) off++;
    }
    return off;
  }, within);
}

/** Edges crossing into a part redrawn during a gesture: see offFromFullDrawing. */
const PARTIAL = 96;

/**
 * A crowd of overlapping shapes of every drawn kind, some see-through, in the label's upper part, with
 * `dragged` in the middle of the z-order.
 */
function crowd(dragged) {
  const kinds = ['rectangle', 'circle', 'polygon', 'line', 'geometry', 'text'];
  const shapes = Array.from({ length: 60 }, (_, i) =>
    shape(kinds[i % kinds.length], `s${i}`, {
      x: 8 + (i % 15) * 14,
      y: 12 + Math.floor(i / 15) * 20,
      width: 24,
      height: kinds[i % kinds.length] === 'line' ? 1 : 16,
      rotation: i * 13,
      fill: i % 3 ? '#60a5fa' : '#f59e0b',
      opacity: i % 4 ? 1 : 0.5,
      ...(kinds[i % kinds.length] === 'geometry' ? { points: [0, 0, 40, 0, 20, 40] } : {}),
    }),
  );
  return [...shapes.slice(0, 30), dragged, ...shapes.slice(30)];
}

/**
 * Opens the crowd with a red shape to move below it, selected. `drawn` tells, since the last call, how
 * many times a shape of the crowd was drawn onto the layer's own canvas, how many frames drew it, and
 * the largest share of the canvas one frame cleared: the part of the canvas the web view repaints.
 */
async function openCrowd(t) {
  // Below the crowd, so that a press there finds it.
  const dragged = shape('rectangle', 'dragged', { x: 113, y: 100, width: 30, height: 16, fill: '#ef4444' });
  const page = await openEditor(t, { shapes: crowd(dragged) });
  await selectByMouse(page, [dragged]);
  await page.evaluate(() => {
    const layer = window.Konva.stages[0].getLayers()[0];
    const canvas = layer.getCanvas();
    window.__drawn = { shapes: 0, frames: 0, cleared: 0 };
    for (const still of layer.getChildren().filter((n) => /^s\d+$/.test(n.id()))) {
      const draw = still.drawScene.bind(still);
      still.drawScene = (target, ...rest) => {
        if (!target || target === canvas) window.__drawn.shapes++;
        return draw(target, ...rest);
      };
    }
    let frameCleared = 0;
    const context = canvas.getContext();
    const clearRect = context.clearRect.bind(context);
    context.clearRect = (x, y, width, height) => {
      frameCleared += (width * height) / ((canvas.width / canvas.getPixelRatio()) * (canvas.height / canvas.getPixelRatio()));
      return clearRect(x, y, width, height);
    };
    layer.on('draw.probe', () => {
      window.__drawn.frames++;
      window.__drawn.cleared = Math.max(window.__drawn.cleared, frameCleared);
      frameCleared = 0;
    });
  });
  return {
    page,
    drawn: () =>
      page.evaluate(() => {
        const seen = window.__drawn;
        window.__drawn = { shapes: 0, frames: 0, cleared: 0 };
        return seen;
      }),
  };
}

/** A gesture's frames clear and draw only a small part of the canvas and of the crowd. */
function assertDrawnInPart({ shapes, frames, cleared }, what) {
  assert.ok(frames >= 3, `${what}: ${frames} frames`);
  assert.ok(shapes / frames < 60 / 3, `${what}: ${shapes / frames} shapes of 60 drawn a frame`);
  assert.ok(cleared < 0.25, `${what}: a frame cleared ${cleared} of the canvas`);
}

/** Node attributes that a record does not hold: after any gesture or undo they are what a fresh load gives. */
function nodeLeftovers(page) {
  return page.evaluate(() =>
    window.Konva.stages[0]
      .getLayers()[0]
      .getChildren()
      .filter((n) => n.id() && n.id() !== 'canvas-background')
      .map((n) => ({ id: n.id(), skewX: n.skewX(), skewY: n.skewY(), scaleX: n.scaleX(), scaleY: n.scaleY() })),
  );
}

/** The shapes layer as shown, and the label image at 2x (what print, export and the thumbnail draw). */
function drawnLabel(page) {
  return page.evaluate(() => ({
    canvas: window.Konva.stages[0].getLayers()[0].getCanvas()._canvas.toDataURL(),
    image: window.__tiklonLabelImage({ pixelRatio: 2 }),
  }));
}

/** How many pixels of two pictures of one size differ by more than a few steps of 255. */
function pixelsOff(page, a, b) {
  return page.evaluate(
    async ([a, b]) => {
      const read = async (url) => {
        const bitmap = await createImageBitmap(await (await fetch(url)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        canvas.getContext('2d').drawImage(bitmap, 0, 0);
        return canvas.getContext('2d').getImageData(0, 0, bitmap.width, bitmap.height).data;
      };
      const [x, y] = [await read(a), await read(b)];
      if (x.length !== y.length) return Infinity;
      let off = 0;
      for (let i = 0; i < x.length; i += 4) {
        if (Math.max(...[0, 1, 2, 3].map((c) => Math.abs(x[i + c] - y[i + c]))) > 4) off++;
      }
      return off;
    },
    [a, b],
  );
}

/** Both pictures of `drawn` equal those of `expected`. */
async function assertDrawnAs(page, drawn, expected, what) {
  for (const part of ['canvas', 'image']) {
    assert.equal(await pixelsOff(page, drawn[part], expected[part]), 0, `${what}: pixels of the ${part} off`);
  }
}

/**
 * The records loaded afresh: new nodes from nothing, as opening the design draws them. Replaces the
 * design and its history.
 */
async function loadAfresh(page, records) {
  await design(page, (d) => d.loadDesign([]));
  await nextFrames(page);
  await design(page, (d, records) => d.loadDesign(records), records);
  await nextFrames(page);
}

/** The transformer's own rotation and box, and where the context button stands. */
function frame(page) {
  return page.evaluate(() => {
    const tr = window.Konva.stages[0].findOne('Transformer');
    const box = tr.getClientRect();
    const round = (v) => Math.round(v * 100) / 100;
    return {
      rotation: round(tr.rotation()),
      box: [box.x, box.y, box.width, box.height].map(round),
      button: window.__tiklonStores.ui.getState().contextButtonPosition,
    };
  });
}

async function selectIds(page, ids) {
  await design(page, (d, ids) => (d.clearSelection(), ids.forEach((id) => d.selectShape(id, true))), ids);
  await nextFrames(page);
}

/** Turns the rotate handle by `degrees` (clockwise) about the centre of the transformer's box, in small steps. */
async function turnRotater(page, degrees) {
  const { centre, handle } = await page.evaluate(() => {
    const stage = window.Konva.stages[0];
    const origin = stage.container().getBoundingClientRect();
    const tr = stage.findOne('Transformer');
    const box = tr.getClientRect();
    const p = tr.findOne('.rotater').getAbsolutePosition();
    return {
      centre: { x: origin.left + box.x + box.width / 2, y: origin.top + box.y + box.height / 2 },
      handle: { x: origin.left + p.x, y: origin.top + p.y },
    };
  });
  const radius = Math.hypot(handle.x - centre.x, handle.y - centre.y);
  const start = Math.atan2(handle.y - centre.y, handle.x - centre.x);
  await page.mouse.move(handle.x, handle.y);
  await page.mouse.down();
  for (let i = 1; i <= 12; i++) {
    const a = start + (((degrees * i) / 12) * Math.PI) / 180;
    await page.mouse.move(centre.x + radius * Math.cos(a), centre.y + radius * Math.sin(a));
    await nextFrames(page);
  }
  await page.mouse.up();
  await nextFrames(page);
}

/** Shapes of every kind in rows over the label, small and overlapping: as wide a selection as a user makes with Ctrl+A. */
function wideDesign(count) {
  const kinds = [
    ['rectangle', { fill: '#cbd5e1' }],
    ['circle', { fill: '#cbd5e1' }],
    ['line', {}],
    ['polygon', { fill: '#cbd5e1', sides: 6 }],
    ['geometry', { fill: '#cbd5e1', points: [0, 0, 30, 0, 15, 20] }],
    ['text', { text: 'Lot 42', fill: '#000000', strokeWidth: 0, fontSize: 4 }],
    ['path-text', { text: 'around', fill: '#000000', strokeWidth: 0, fontSize: 3, pathStyle: 'circle' }],
    ['barcode', { text: '12345', fill: '#ffffff' }],
    ['qrcode', { text: 'https://tiklon.app', fill: '#ffffff' }],
    ['image', { stroke: '#1d4ed8' }],
  ];
  return Array.from({ length: count }, (_, i) => {
    const [kind, fields] = kinds[i % kinds.length];
    return shape(kind, `w${i}`, { x: 20 + (i % 40) * 5, y: 14 + Math.floor(i / 40) * 8, width: 9, height: 6, ...fields });
  });
}

/** Each record's geometry, in z-order. */
const geometries = (page) => design(page, (d) => d.shapes.map((s) => [s.id, s.x, s.y, s.width, s.height, s.rotation]));

/** Every value is the first one, to float noise; answers it. */
function allAlike(values, what) {
  for (const v of values) near(v, values[0], 1e-6, what);
  return values[0];
}

export const tests = {
  'a drag over many shapes draws only where it moves, and the canvas shows what a full drawing shows': async (t) => {
    const { page, drawn } = await openCrowd(t);
    const grip = await toScreen(page, { x: 113, y: 100 });
    const { zoom } = await stageInfo(page);
    await page.mouse.move(grip.x, grip.y);
    await page.mouse.down();
    await page.mouse.move(grip.x + 20, grip.y - 10, { steps: 3 });
    await nextFrames(page);
    await drawn();
    for (let i = 1; i <= 5; i++) {
      await page.mouse.move(grip.x + 20 + i * 6, grip.y - 10 - i * 12);
      await nextFrames(page);
    }
    assertDrawnInPart(await drawn(), 'while the shape moves into the crowd');
    assert.equal(await offFromFullDrawing(page, PARTIAL), 0, 'during the drag');

    // A still shape that changes meanwhile is drawn as it now is.
    await design(page, (d) => d.updateShapes([{ id: 's40', props: { fill: '#22c55e', opacity: 1, rotation: 0 } }], false));
    await nextFrames(page);
    assert.equal(await offFromFullDrawing(page, PARTIAL), 0, 'after a still shape changed');
    const green = await page.evaluate(() => {
      const canvas = window.Konva.stages[0].getLayers()[0].getCanvas();
      const data = canvas.getContext().getImageData(0, 0, canvas.width, canvas.height).data;
      let count = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] === 34 && data[i + 1] === 197 && data[i + 2] === 94) count++;
      return count;
    });
    assert.ok(green > 50, `green pixels: ${green}`);

    // A zoom in the middle of the drag draws everything at the new zoom.
    await page.mouse.wheel(0, -100);
    await nextFrames(page);
    assert.equal((await stageInfo(page)).zoom, zoom + 0.25);
    await page.mouse.move(grip.x + 60, grip.y - 90);
    await nextFrames(page);
    assert.equal(await offFromFullDrawing(page, PARTIAL), 0, 'after a zoom');

    await drawn();
    await page.mouse.up();
    await nextFrames(page);
    assert.ok((await storedShape(page, 'dragged')).y < 80, 'dragged into the crowd');
    const after = await drawn();
    assert.ok(after.shapes >= 60 && after.cleared >= 1, 'drawn whole again');
    assert.equal(await offFromFullDrawing(page), 0, 'after the drag');
  },

  'a resize over many shapes draws only where it changes size, and the canvas shows what a full drawing shows': async (t) => {
    const { page, drawn } = await openCrowd(t);
    const corner = await transformerAnchor(page, '.top-right');
    await page.mouse.move(corner.x, corner.y);
    await page.mouse.down();
    await page.mouse.move(corner.x + 10, corner.y - 6, { steps: 3 });
    await nextFrames(page);
    await drawn();
    for (let i = 1; i <= 5; i++) {
      await page.mouse.move(corner.x + 10 + i * 8, corner.y - 6 - i * 8);
      await nextFrames(page);
    }
    assertDrawnInPart(await drawn(), 'while the shape is resized');
    assert.equal(await offFromFullDrawing(page, PARTIAL), 0, 'during the resize');
    // Images of the label drawn while the canvas redraws in part are the ones drawn after.
    const labelImage = () => page.evaluate(() => [203, 600].map((dpi) => window.__tiklonLabelImage({ pixelRatio: dpi / 96 })));
    const during = await labelImage();
    await page.mouse.up();
    await nextFrames(page);
    assert.ok((await storedShape(page, 'dragged')).width > 40, 'resized');
    assert.deepEqual(await labelImage(), during, 'the label images at 203 and 600 dpi');
    assert.equal(await offFromFullDrawing(page), 0, 'after the resize');
  },

  'the properties panel follows a drag a few times a second, not every frame, and shows where the shape ended': async (t) => {
    const s = shape('rectangle', 's', { x: 60, y: 60, width: 20, height: 10 });
    const page = await openEditor(t, { shapes: [s] });
    await selectByMouse(page, [s]);
    const field = page.getByLabel('X (mm)');
    // The field's text at every frame of the drag, and when.
    await page.evaluate(() => {
      const input = [...document.querySelectorAll('label')].find((l) => l.textContent === 'X (mm)').control;
      window.__shown = [];
      const look = (at) => {
        if (!window.__shown) return;
        window.__shown.push([input.value, at]);
        requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
    const grip = await toScreen(page, { x: 60, y: 60 });
    await page.mouse.move(grip.x, grip.y);
    await page.mouse.down();
    for (let i = 1; i <= 12; i++) {
      await page.mouse.move(grip.x + i * 7, grip.y + (i % 3));
      await nextFrames(page);
    }
    const shown = await page.evaluate(() => window.__shown);
    const changes = shown.filter(([text], i) => i > 0 && text !== shown[i - 1][0]).length;
    // Four times a second at most, with one to spare for where the pace falls.
    const most = Math.floor((shown.at(-1)[1] - shown[0][1]) / 250) + 1;
    assert.ok(changes >= 1 && changes <= most, `the field changed ${changes} times in ${shown.length} frames (${most} at most)`);
    await page.mouse.up();
    await nextFrames(page);
    const stored = await storedShape(page, 's');
    await eventually(async () => assert.equal(Number(await field.inputValue()), Number(((stored.x - stored.width / 2) / 3.779528).toFixed(2))));
  },

  'a shape held at a target is drawn there in every frame while the pointer keeps moving': async (t) => {
    const s = shape('rectangle', 's', { x: 60, y: 80, width: 20, height: 10 });
    const page = await openEditor(t, { shapes: [s] });
    await selectByMouse(page, [s]);
    const { zoom } = await stageInfo(page);
    const grip = await toScreen(page, { x: 60, y: 80 });
    // Where the pointer puts the left edge, in design px.
    const pointerAt = (leftEdge) => ({ x: grip.x + (leftEdge - 50) * zoom, y: grip.y });
    await page.mouse.move(grip.x, grip.y);
    await page.mouse.down();
    const first = pointerAt(3.5);
    await page.mouse.move(first.x, first.y, { steps: 8 });
    await nextFrames(page);
    // From now on, record where each drawing of the layer shows the shape.
    await page.evaluate(() => {
      const layer = window.Konva.stages[0].getLayers()[0];
      const node = layer.getChildren().find((n) => n.id() === 's');
      window.__drawnAt = [];
      layer.on('draw.probe', () => window.__drawnAt.push(node.x()));
    });
    // Within the hold distance, one small move after the other without waiting for a frame.
    for (let i = 0; i < 40; i++) {
      const to = pointerAt(4 + (i % 20) * 0.2);
      await page.mouse.move(to.x, to.y);
    }
    await nextFrames(page);
    const drawnAt = await page.evaluate(() => window.__drawnAt);
    await page.mouse.up();
    assert.ok(drawnAt.length > 0, 'the layer was drawn');
    assert.deepEqual([...new Set(drawnAt)], [10], 'centre of the shape in each drawing');
    assert.equal((await storedShape(page, 's')).x, 10);
  },

  'a side handle dragged past the opposite edge keeps the last allowed box until the pointer comes back': async (t) => {
    // 60 × 30 with its left edge at 70 and its bottom at 70.
    const r = shape('rectangle', 'r', { x: 100, y: 55, width: 60, height: 30 });
    const page = await openEditor(t, { shapes: [r] });
    await selectByMouse(page, [r]);
    for (const { anchor, axis, size, fixedEdge, path } of [
      // [pointer moved by, expected size or 'min' for the last allowed one] along the handle's axis
      { anchor: '.top-center', axis: 'y', size: 'height', fixedEdge: 70, path: [[10, 20], [28, 'min'], [35, 'min'], [60, 'min'], [35, 'min'], [10, 20]] },
      { anchor: '.middle-right', axis: 'x', size: 'width', fixedEdge: 70, path: [[-40, 20], [-58, 'min'], [-75, 'min'], [-110, 'min'], [-75, 'min'], [-40, 20]] },
    ]) {
      const sign = anchor.includes('top') ? -1 : 1;
      const stored = await storedShape(page, 'r');
      const from = await transformerAnchor(page, anchor);
      const moves = path.map(([by, expected]) => (axis === 'x' ? [by, 0, by, expected] : [0, by, by, expected]));
      // The last box at least 2.01 px across, as reached in steps of under 3 design px.
      let last;
      await dragThrough(page, from, moves, async (by, expected) => {
        const now = await storedShape(page, 'r');
        const edge = now[axis] - (sign * now[size]) / 2;
        near(edge, fixedEdge, 0.5, `${anchor} moved by ${by}: the fixed edge`);
        if (expected === 'min') {
          last ??= now[size];
          assert.ok(last >= 2.01 && last < 5, `${anchor}: last allowed ${size} ${last}`);
          near(now[size], last, 1e-9, `${anchor} moved by ${by}: ${size}`);
        } else near(now[size], expected, 1, `${anchor} moved by ${by}: ${size}`);
        // The other dimension is not touched by a side handle.
        const other = axis === 'x' ? 'height' : 'width';
        near(now[other], stored[other], 1e-9, `${anchor} moved by ${by}: ${other}`);
      });
      const node = await shapeNode(page, 'r');
      assert.deepEqual([node.scaleX, node.scaleY], [1, 1]);
    }
  },

  'several selected shapes snap as one box to the label and the unselected shapes, never to each other': async (t) => {
    // a above b, sharing their left edges, centres and right edges; c stands apart.
    const a = shape('rectangle', 'a', { x: 60, y: 30, width: 20, height: 20 });
    const b = shape('rectangle', 'b', { x: 60, y: 70, width: 20, height: 20 });
    const c = shape('rectangle', 'c', { x: 160, y: 56, width: 20, height: 20 });
    const page = await openEditor(t, { shapes: [a, b, c] });
    await selectByMouse(page, [a, b]);
    const grip = await toScreen(page, { x: 60, y: 30 });
    const positions = async () => [(await shapeNode(page, 'a')).x, (await shapeNode(page, 'b')).x];
    await dragThrough(
      page,
      grip,
      [
        // [dx, dy, expected x of a, vertical guides]
        [-20, 0, 40, []],
        // The pair's left edge at 3.5 snaps onto the label's left edge; no guide on a or b.
        [-46.5, 0, 10, [0]],
        // Its right edge 2 px before c's left edge at 150: held against c.
        [78, 0, 140, [150]],
      ],
      async (x, vertical) => {
        const [ax, bx] = await positions();
        near(ax, x, 0.01, 'a');
        assert.equal(bx, ax, 'b keeps its place beside a');
        assert.deepEqual((await guides(page)).vertical, vertical);
      },
    );
    assert.deepEqual([(await storedShape(page, 'a')).x, (await storedShape(page, 'b')).x], [140, 140]);
    assert.equal((await storedShape(page, 'c')).x, 160);
    assert.deepEqual(await guides(page), { vertical: [], horizontal: [] });
  },

  'a locked shape of a selection stays put in a drag and a transform, yet the arrow keys move it': async (t) => {
    const a = shape('rectangle', 'a', { x: 50, y: 50, width: 30, height: 30 });
    const locked = shape('rectangle', 'locked', { x: 150, y: 50, width: 30, height: 30, locked: true });
    const page = await openEditor(t, { shapes: [a, locked] });
    await selectByMouse(page, [a, locked]);
    assert.deepEqual(await design(page, (d) => d.selectedShapes), ['a', 'locked']);

    const grip = await toScreen(page, { x: 50, y: 50 });
    await drag(page, grip, { x: grip.x + 40, y: grip.y + 20 });
    const { zoom } = await stageInfo(page);
    near((await storedShape(page, 'a')).x, 50 + 40 / zoom, 0.01, 'a dragged');
    for (const read of [storedShape, shapeNode]) {
      const now = await read(page, 'locked');
      assert.deepEqual([now.x, now.y], [150, 50], `locked ${read.name}`);
    }

    // The handles belong to the unlocked shape alone.
    const corner = await transformerAnchor(page, '.bottom-right');
    await drag(page, corner, { x: corner.x + 30, y: corner.y + 30 });
    assert.ok((await storedShape(page, 'a')).width > 35, 'a resized');
    const after = await storedShape(page, 'locked');
    assert.deepEqual([after.x, after.y, after.width, after.height], [150, 50, 30, 30]);

    await page.keyboard.press('ArrowRight');
    assert.equal((await storedShape(page, 'locked')).x, 151);

    // A selection of locked shapes only shows its box: no handle resizes or turns it.
    await design(page, (d) => (d.clearSelection(), d.selectShape('locked')));
    await nextFrames(page);
    const handles = await page.evaluate(() => {
      const tr = window.Konva.stages[0].findOne('Transformer');
      return { nodes: tr.nodes().map((n) => n.id()), anchors: tr.enabledAnchors(), rotate: tr.rotateEnabled() };
    });
    assert.deepEqual(handles, { nodes: ['locked'], anchors: [], rotate: false });
  },
  'a side handle resizing rotated shapes leaves no skew: the canvas and label image show the records, and undo gives a fresh load': async (t) => {
    // An image at 30 degrees, a text, and a line at 135 degrees: the box stretches the turned ones across their axes.
    const shapes = [
      shape('image', 'image', { x: 60, y: 56, width: 50, height: 34, rotation: 30, stroke: '#1d4ed8' }),
      shape('text', 'text', { x: 125, y: 40, width: 60, height: 20, text: 'Label', fill: '#000000', strokeWidth: 0 }),
      shape('line', 'line', { x: 180, y: 62, width: 60, rotation: 135, strokeWidth: 3 }),
    ];
    const page = await openEditor(t, { shapes });
    await design(page, (d) => d.setCanvasScale(2.25));
    await nextFrames(page);
    assert.equal((await stageInfo(page)).zoom, 2.25);
    const loaded = await design(page, (d) => JSON.parse(JSON.stringify(d.shapes)));
    const fresh = await drawnLabel(page);
    await selectIds(page, ['image', 'text', 'line']);

    const handle = await transformerAnchor(page, '.middle-left');
    await drag(page, handle, { x: handle.x - 60, y: handle.y });
    await nextFrames(page);
    const resized = await design(page, (d) => JSON.parse(JSON.stringify(d.shapes)));
    assert.ok(resized[0].x < loaded[0].x - 5, 'the image moved with the stretched box');
    const untouched = (node) => ({ id: node.id, skewX: 0, skewY: 0, scaleX: 1, scaleY: 1 });
    for (const node of await nodeLeftovers(page)) assert.deepEqual(node, untouched(node), 'after the resize');
    const afterResize = await drawnLabel(page);

    // The first step of a fresh design is an entry of its own.
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    await nextFrames(page);
    assert.deepEqual(await design(page, (d) => JSON.parse(JSON.stringify(d.shapes))), loaded, 'the records after undo');
    for (const node of await nodeLeftovers(page)) assert.deepEqual(node, untouched(node), 'after undo');
    await eventually(async () => assertDrawnAs(page, await drawnLabel(page), fresh, 'after undo'));

    // What the resize stored is what the canvas showed: the stored records, opened afresh, draw the same.
    await loadAfresh(page, resized);
    await eventually(async () => assertDrawnAs(page, await drawnLabel(page), afterResize, 'the resized records opened afresh'));
  },

  'after a rotation of several shapes is undone or redone the frame stands as a fresh selection draws it': async (t) => {
    const shapes = [
      shape('qrcode', 'qr', { x: 45, y: 55, width: 40, height: 40 }),
      shape('polygon', 'polygon', { x: 110, y: 55, width: 40, height: 40, fill: '#60a5fa' }),
      shape('rectangle', 'rect', { x: 175, y: 55, width: 40, height: 24, rotation: 30, fill: '#f59e0b' }),
    ];
    const ids = shapes.map((s) => s.id);
    const page = await openEditor(t, { shapes });
    await selectIds(page, ids);
    const level = await frame(page);
    assert.equal(level.rotation, 0);

    await turnRotater(page, 60);
    // Whole degrees: a first step that snaps to 0 is written (the box is level then), with Konva's float noise.
    const rotations = () => design(page, (d) => d.shapes.map((s) => Math.round(s.rotation) % 360));
    const turned = await rotations();
    assert.ok(turned.every((r, i) => r !== [0, 0, 30][i]), `turned to ${turned}`);
    const tilted = (await frame(page)).rotation;
    assert.notEqual(tilted, 0, 'the frame turns with the shapes');
    // A drag is a gesture of the frame's own: it moves the frame, still turned.
    const grip = await toScreen(page, { x: 110, y: 55 });
    await drag(page, grip, { x: grip.x + 20, y: grip.y + 10 });
    assert.equal((await frame(page)).rotation, tilted, 'the frame after a drag');
    await page.keyboard.press('Control+z');

    for (const [key, expected] of [['Control+z', [0, 0, 30]], ['Control+y', turned]]) {
      await page.keyboard.press(key);
      await nextFrames(page);
      assert.deepEqual(await rotations(), expected, `${key}: the records`);
      const shown = await frame(page);
      await selectIds(page, []);
      await selectIds(page, ids);
      assert.deepEqual(shown, await frame(page), `${key}: the frame against a fresh selection`);
      if (key === 'Control+z') assert.deepEqual(shown, level, 'undone: the frame before the rotation');
    }
  },
  'a drag, a turn, a resize and a zoom of a wide selection: one undo step each, undone to the design as loaded and redone to their result, the box measured a few times, not once per shape': async (t) => {
    const page = await openEditor(t, { shapes: wideDesign(400) });
    await page.keyboard.press('Control+a');
    await nextFrames(page);
    const loaded = await geometries(page);
    // How often the transformer measured the box around its 400 nodes since the last look.
    await page.evaluate(() => {
      const proto = window.Konva.Transformer.prototype;
      const measure = proto.__getNodeRect;
      window.__measures = 0;
      proto.__getNodeRect = function () {
        window.__measures++;
        return measure.call(this);
      };
    });
    const measures = () => page.evaluate(() => [window.__measures, (window.__measures = 0)][0]);
    const fewMeasures = async (what) => {
      const count = await measures();
      assert.ok(count < 40, `${what}: the box measured ${count} times`);
    };
    const steps = () => design(page, (d) => [d.history.past.length, d.selectedShapes.length]);
    const untouched = (node) => ({ id: node.id, skewX: 0, skewY: 0, scaleX: 1, scaleY: 1 });
    /** The gesture's one undo step, nodes without scale or skew; undo, redo and undo again. */
    const oneStep = async (what) => {
      await nextFrames(page);
      await fewMeasures(what);
      assert.deepEqual(await steps(), [1, 400], `${what}: undo steps and selection`);
      for (const node of await nodeLeftovers(page)) assert.deepEqual(node, untouched(node), what);
      const done = await geometries(page);
      for (const [key, expected] of [['Control+z', loaded], ['Control+y', done], ['Control+z', loaded]]) {
        await page.keyboard.press(key);
        await nextFrames(page);
        assert.deepEqual(await geometries(page), expected, `${what}: ${key}`);
        await fewMeasures(`${what}: ${key}`);
      }
      return done;
    };

    // Dragged by one of them; the canvas draws all of them whole meanwhile, as a full drawing does.
    const grip = await toScreen(page, { x: loaded[0][1], y: loaded[0][2] });
    await page.mouse.move(grip.x, grip.y);
    await page.mouse.down();
    for (let i = 1; i <= 4; i++) {
      await page.mouse.move(grip.x + i * 10, grip.y + i * 6);
      await nextFrames(page);
    }
    assert.equal(await offFromFullDrawing(page), 0, 'during the drag');
    // Released before the frame of the last move: the snap step runs with the release.
    await page.mouse.move(grip.x + 50, grip.y + 30);
    await page.mouse.up();
    const moved = await oneStep('the drag');
    const dx = allAlike(moved.map((m, i) => m[1] - loaded[i][1]), 'the drag in x');
    const dy = allAlike(moved.map((m, i) => m[2] - loaded[i][2]), 'the drag in y');
    assert.ok(dx > 5 && dy > 5, `dragged by ${dx}, ${dy}`);

    await turnRotater(page, 90);
    const turned = await oneStep('the turn');
    assert.ok(allAlike(turned.map((r) => r[5]), 'the turn') > 45, 'turned');

    const corner = await transformerAnchor(page, '.bottom-right');
    await drag(page, corner, { x: corner.x + 40, y: corner.y + 40 });
    const grown = await oneStep('the resize');
    assert.ok(allAlike(grown.map((g, i) => g[3] / loaded[i][3]), 'the widths') > 1.05, 'widened');

    // A zoom moves every node on the screen at once.
    const { zoom } = await stageInfo(page);
    await page.mouse.move(corner.x, corner.y);
    await page.mouse.wheel(0, -100);
    await eventually(async () => assert.equal((await stageInfo(page)).zoom, zoom + 0.25));
    await nextFrames(page);
    await fewMeasures('the zoom');
  },
};
