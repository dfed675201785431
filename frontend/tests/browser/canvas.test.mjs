import assert from 'node:assert/strict';
import {
  canvasPixel,
  design,
  drag,
  nextFrames,
  openEditor,
  selection,
  shape,
  shapeNode,
  stageInfo,
  storedShape,
  toScreen,
  transformerAnchor,
  ui,
} from './editorPage.mjs';
import { answerDecode, colourPictures, eventually, heldDecodes, holdDecodes, whitePng } from './helpers.mjs';

const close = (actual, expected, digits = 2) =>
  assert.ok(Math.abs(actual - expected) < 10 ** -digits / 2, `${actual} is not ${expected}`);

/** Ids of the layers' children in drawing order, layer by layer, with whether they listen to the pointer. */
function layerChildren(page) {
  return page.evaluate(() =>
    window.Konva.stages[0]
      .getLayers()
      .flatMap((layer) => layer.getChildren())
      .map((n) => ({ id: n.id(), kind: n.getClassName(), listening: n.listening() })),
  );
}

export const tests = {
  'a 1200 × 800 window gives an 856 × 744 stage with the label fitted and centred; a resize fits it again': async (t) => {
    const page = await openEditor(t);
    const s = await stageInfo(page);
    assert.deepEqual([s.width, s.height, s.zoom, s.left, s.top], [856, 744, 2.25, 344, 48]);
    close(s.x, (856 - 226.77168 * 2.25) / 2);
    close(s.y, (744 - 113.38584 * 2.25) / 2);
    assert.deepEqual(await design(page, (d) => d.canvasSizePixels), { width: 226.77168, height: 113.38584 });

    await page.setViewportSize({ width: 1000, height: 700 });
    await eventually(async () => assert.deepEqual([(await stageInfo(page)).width, (await stageInfo(page)).height], [656, 644]));
    assert.equal((await stageInfo(page)).zoom, 1.75);

    // Too small a window still gives a stage of 1 × 1.
    await page.setViewportSize({ width: 300, height: 40 });
    await eventually(async () => assert.deepEqual([(await stageInfo(page)).width, (await stageInfo(page)).height], [1, 1]));
  },

  'draws background, ruler, grid, shapes and guides in order; only the background and shapes listen': async (t) => {
    const page = await openEditor(t, {
      margin: 2,
      shapes: [shape('rectangle', 'r', { x: 40, y: 40 }), shape('circle', 'hidden', { visible: false }), shape('line', 'l')],
    });
    const children = await layerChildren(page);
    const ids = children.map((c) => c.id);
    assert.equal(ids[0], 'canvas-background');
    const firstRuler = ids.indexOf('ruler-h-baseline');
    const firstGrid = ids.indexOf('canvas-grid');
    assert.ok(firstRuler === 1 && firstGrid > firstRuler && ids.indexOf('r') > ids.lastIndexOf('canvas-grid'));
    assert.ok(!ids.includes('hidden'), 'a hidden shape has no node');
    const tail = children.slice(ids.indexOf('l') + 1);
    assert.deepEqual(tail.map((c) => c.kind), ['Rect', 'Rect', 'Transformer'], 'margin guide, border, transformer');
    for (const child of children) {
      const shapeOrBackground = ['canvas-background', 'r', 'l'].includes(child.id) || child.kind === 'Transformer';
      assert.equal(child.listening, shapeOrBackground, `${child.id || child.kind} listening`);
    }

    await ui(page, (u) => u.setRulerUnit('in'));
    await eventually(async () =>
      assert.deepEqual(
        await page.evaluate(() => window.Konva.stages[0].find('#ruler-h-label').map((n) => n.text())),
        ['0', '1/2', '1', '1 1/2', '2 in'],
      ),
    );
    await ui(page, (u) => {
      u.toggleGrid();
      u.toggleRuler();
    });
    await eventually(async () => {
      const left = (await layerChildren(page)).map((c) => c.id);
      assert.ok(!left.some((id) => id.startsWith('ruler-') || id === 'canvas-grid'));
    });
  },

  'a press right after wheel steps finds the shape where the new zoom shows it, and the label is then drawn at that zoom': async (t) => {
    const page = await openEditor(t, { shapes: [shape('rectangle', 'a', { x: 60, y: 40, width: 20, height: 12, fill: '#ef4444' })] });
    const pointer = await toScreen(page, { x: 100, y: 60 });
    await page.mouse.move(pointer.x, pointer.y);
    for (let i = 0; i < 4; i++) await page.mouse.wheel(0, -100);
    await eventually(async () => assert.equal((await stageInfo(page)).zoom, 3.25));
    // Beside where the shape was, on where it is now.
    const at = await toScreen(page, { x: 53, y: 38 });
    await page.mouse.click(at.x, at.y);
    assert.deepEqual(await selection(page), ['a']);
    await eventually(async () => assert.deepEqual((await canvasPixel(page, { x: 56, y: 40 })).slice(0, 3), [239, 68, 68]));
    await eventually(async () => assert.deepEqual((await canvasPixel(page, { x: 75, y: 40 })).slice(0, 3), [255, 255, 255]));
  },

  'a press in the task right after the turn ends at rest, before the frame that draws it, finds the shape where it is shown': async (t) => {
    const page = await openEditor(t, { shapes: [shape('rectangle', 'a', { x: 60, y: 40, width: 20, height: 12, fill: '#ef4444' })] });
    const pointer = await toScreen(page, { x: 100, y: 60 });
    await page.mouse.move(pointer.x, pointer.y);
    for (let i = 0; i < 4; i++) await page.mouse.wheel(0, -100);
    // Waits, a task at a time, for the stage to take the zoom, then presses in the next task: tasks
    // posted through a message channel run many times between two frames.
    await page.evaluate(
      () =>
        new Promise((resolve) => {
          const stage = window.Konva.stages[0];
          const channel = new MessageChannel();
          channel.port1.onmessage = () => {
            if (stage.scaleX() !== 3.25) return void channel.port2.postMessage(0);
            const box = stage.container().getBoundingClientRect();
            const at = { clientX: box.left + stage.x() + 53 * 3.25, clientY: box.top + stage.y() + 38 * 3.25, bubbles: true };
            const target = stage.content.querySelector('canvas');
            target.dispatchEvent(new PointerEvent('pointerdown', { ...at, pointerId: 1, isPrimary: true }));
            target.dispatchEvent(new MouseEvent('mousedown', at));
            resolve();
          };
          channel.port2.postMessage(0);
        }),
    );
    assert.deepEqual(await selection(page), ['a']);
  },

  'while the wheel turns the stage keeps its zoom, its canvases shown through a transform to the new one, and takes it at rest': async (t) => {
    const page = await openEditor(t, { shapes: [shape('rectangle', 'a', { x: 60, y: 40, width: 20, height: 12 })] });
    await design(page, (d) => d.selectShape('a'));
    await nextFrames(page);
    const before = await stageInfo(page);
    const pointer = await toScreen(page, { x: 100, y: 60 });
    await page.mouse.move(pointer.x, pointer.y);
    const turning = await page.evaluate(
      ({ x, y }) =>
        new Promise((done) => {
          const stage = window.Konva.stages[0];
          for (let i = 0; i < 2; i++) stage.content.dispatchEvent(new WheelEvent('wheel', { deltaY: -100, clientX: x, clientY: y, bubbles: true, cancelable: true }));
          requestAnimationFrame(() =>
            requestAnimationFrame(() =>
              done({
                transform: stage.content.style.transform,
                stage: { x: stage.x(), y: stage.y(), zoom: stage.scaleX() },
                zoom: window.__tiklonStores.design.getState().canvasScale,
                shown: stage.getLayers().map((layer) => layer.getCanvas()._canvas.style.visibility !== 'hidden'),
              }),
            ),
          );
        }),
      pointer,
    );
    assert.equal(turning.zoom, before.zoom + 0.5);
    // Unless the wheel has already rested: the stage as it was, scaled about the pointer, the transformer on the shapes' canvas.
    if (turning.transform) {
      assert.deepEqual(turning.stage, { x: before.x, y: before.y, zoom: before.zoom });
      const [scale, , , , tx, ty] = turning.transform.match(/-?[0-9.e-]+/g).map(Number);
      close(scale, turning.zoom / before.zoom, 4);
      const local = { x: pointer.x - before.left, y: pointer.y - before.top };
      close(scale * local.x + tx, local.x, 0);
      close(scale * local.y + ty, local.y, 0);
      assert.deepEqual(turning.shown, [true, false, false, false]);
    }
    await eventually(async () => {
      const rested = await page.evaluate(() => window.Konva.stages[0].content.style.transform);
      assert.equal(rested, '');
      assert.equal((await stageInfo(page)).zoom, before.zoom + 0.5);
    });
    // The design point under the pointer stayed there.
    const under = await toScreen(page, { x: 100, y: 60 });
    close(under.x, pointer.x, 0);
    close(under.y, pointer.y, 0);
    await nextFrames(page);
    assert.deepEqual(await page.evaluate(() => window.Konva.stages[0].getLayers().map((l) => l.getCanvas()._canvas.style.visibility !== 'hidden')), [true, false, false, true]);
  },

  'a layer that draws nothing has its canvas hidden: the transformer layer while nothing is selected, a guide axis while it shows no guide, once a drag ends': async (t) => {
    const page = await openEditor(t, { shapes: [shape('rectangle', 's', { x: 60, y: 40, width: 20, height: 12 })] });
    /** Per layer over the shapes': whether its canvas is shown, and whether it has anything to draw. */
    const layers = () =>
      page.evaluate(() =>
        window.Konva.stages[0].getLayers().slice(1).map((layer) => ({
          shown: layer.getCanvas()._canvas.style.visibility !== 'hidden',
          drawn: layer.find((n) => n.getClassName() === 'Line' || (n.getClassName() === 'Transformer' && n.nodes().length > 0)).length > 0,
        })),
      );
    await nextFrames(page);
    assert.deepEqual((await layers()).map((l) => l.shown), [false, false, false]);
    const { zoom } = await stageInfo(page);
    const grab = await toScreen(page, { x: 60, y: 40 });
    await page.mouse.move(grab.x, grab.y);
    await page.mouse.down();
    const guided = [false, false];
    // Onto the label's centre (both guides), its vertical centre line alone, and away.
    for (const [dx, dy] of [[-5, 0], [53.39, 16.69], [53.39, 35], [-30, 3]]) {
      await page.mouse.move(grab.x + dx * zoom, grab.y + dy * zoom, { steps: 3 });
      await nextFrames(page);
      const now = await layers();
      // Once shown, a layer stays shown until the drag ends: showing or hiding a canvas repaints all of it.
      for (const layer of now) if (layer.drawn) assert.ok(layer.shown);
      assert.ok(now[2].shown, 'the transformer of the dragged shape');
      guided[0] ||= now[0].drawn;
      guided[1] ||= now[1].drawn;
    }
    assert.deepEqual(guided, [true, true], 'each axis showed a guide');
    assert.deepEqual((await layers()).map((l) => l.shown), [true, true, true], 'the guides away from every target');
    await page.mouse.up();
    await nextFrames(page);
    assert.deepEqual((await layers()).map((l) => l.shown), [false, false, true], 'the dragged shape stays selected');
    await design(page, (d) => d.clearSelection());
    await nextFrames(page);
    assert.deepEqual((await layers()).map((l) => l.shown), [false, false, false]);
  },

  'a large design comes onto the canvas in steps; an image of the label draws the rest at once': async (t) => {
    const page = await openEditor(t, { shapes: [shape('rectangle', 'old')] });
    const counts = await page.evaluate(async () => {
      const { design } = window.__tiklonStores;
      const codes = Array.from({ length: 200 }, (_, i) => ({
        id: `code${i}`, type: i % 2 ? 'qrcode' : 'barcode', name: `code ${i}`, text: `V${i}`, format: 'CODE128', level: 'M',
        x: 10 + (i % 30) * 7, y: 10 + Math.floor(i / 30) * 5, width: 6, height: 4, rotation: 0, opacity: 1, visible: true,
        fill: '#ffffff', stroke: '#000000', strokeWidth: 0, fontSize: 12, fontFamily: 'Arial', bold: false, italic: false,
        displayValue: false, flat: true, textMargin: 2, textAlign: 'center',
      }));
      const layer = window.Konva.stages[0].getLayers()[0];
      const drawn = () => layer.find((node) => /^code[0-9]+$/.test(node.id())).length;
      design.getState().loadDesign(codes);
      // The store holds the whole design at once; the canvas has made its first step once React has run.
      await Promise.resolve();
      const stored = design.getState().shapes.length;
      const firstStep = drawn();
      window.__tiklonLabelImage({ pixelRatio: 0.5 });
      return { stored, firstStep, afterImage: drawn() };
    });
    assert.equal(counts.stored, 200);
    assert.ok(counts.firstStep > 0 && counts.firstStep < 200, `first step drew ${counts.firstStep} of 200`);
    assert.equal(counts.afterImage, 200, 'the label image drew every shape first');

    // Left alone, the steps draw the whole design too, in z-order.
    await page.evaluate(() => window.__tiklonStores.design.getState().loadDesign(
      Array.from({ length: 1500 }, (_, i) => ({ id: `r${i}`, type: 'rectangle', name: `r${i}`, x: i % 200, y: 20, width: 8, height: 8 })),
    ));
    await eventually(async () => {
      const ids = (await layerChildren(page)).map((c) => c.id).filter((id) => /^r[0-9]+$/.test(id));
      assert.deepEqual(ids, Array.from({ length: 1500 }, (_, i) => `r${i}`));
    }, { timeout: 10_000 });
  },

  'an image of the label with every shape selected measures each shape once, and the selection stays': async (t) => {
    const page = await openEditor(t, {
      shapes: Array.from({ length: 200 }, (_, i) => shape('rectangle', `r${i}`, { x: 10 + i, y: 20, width: 8, height: 8 })),
    });
    await design(page, (d) => d.selectAllShapes());
    await nextFrames(page);
    const measured = await page.evaluate(() => {
      const stage = window.Konva.stages[0];
      const transformer = stage.findOne('Transformer');
      const { getClientRect } = window.Konva.Rect.prototype;
      let count = 0;
      window.Konva.Rect.prototype.getClientRect = function (...args) {
        count += 1;
        return getClientRect.apply(this, args);
      };
      try {
        window.__tiklonLabelImage({ pixelRatio: 600 / 96 });
      } finally {
        window.Konva.Rect.prototype.getClientRect = getClientRect;
      }
      return { count, attached: transformer.nodes().length };
    });
    // The transformer measured all of its nodes again for each node the borrowed stage moved: 200 × 200 a move.
    assert.ok(measured.count <= 2 * 200, `${measured.count} measures of 200 shapes`);
    assert.equal(measured.attached, 200, 'the transformer holds the selection again');
  },

  'a circle label has a round sheet, border and margin guide': async (t) => {
    const page = await openEditor(t, { labelType: 'circle', margin: 3, shapes: [shape('rectangle', 'r')] });
    const children = await layerChildren(page);
    assert.equal(children[0].kind, 'Ellipse');
    const tail = children.slice(children.findIndex((c) => c.id === 'r') + 1).map((c) => c.kind);
    assert.deepEqual(tail, ['Circle', 'Circle', 'Transformer']);
  },

  'the wheel zooms by one step of 0.25 about the pointer, within 0.5 and 20': async (t) => {
    const page = await openEditor(t);
    const pointer = await toScreen(page, { x: 50, y: 20 });
    await page.mouse.move(pointer.x, pointer.y);
    for (const [deltaY, zoom] of [[-100, 2.5], [-5000, 2.75], [3, 2.5]]) {
      await page.mouse.wheel(0, deltaY);
      await eventually(async () => assert.equal((await stageInfo(page)).zoom, zoom));
      const under = await toScreen(page, { x: 50, y: 20 });
      // The pointer position arrives in whole CSS px.
      close(under.x, pointer.x, 0);
      close(under.y, pointer.y, 0);
    }
    for (const [start, deltaY] of [[20, -100], [0.5, 100]]) {
      await design(page, (d, z) => d.setCanvasScale(z), start);
      await page.mouse.wheel(0, deltaY);
      await nextFrames(page);
      assert.equal(await design(page, (d) => d.canvasScale), start);
    }
    assert.equal(await page.evaluate(() => window.scrollY), 0);
  },

  'a press selects, Shift adds and removes, an empty area clears, a transformer anchor changes nothing': async (t) => {
    const page = await openEditor(t, {
      shapes: [
        shape('rectangle', 'a', { x: 30, y: 30, width: 30, height: 30 }),
        shape('rectangle', 'b', { x: 110, y: 30, width: 30, height: 30 }),
        shape('rectangle', 'c', { x: 190, y: 30, width: 30, height: 30 }),
      ],
    });
    const at = (x, y) => toScreen(page, { x, y });
    const click = async (point, shift = false) => {
      if (shift) await page.keyboard.down('Shift');
      await page.mouse.click(point.x, point.y);
      if (shift) await page.keyboard.up('Shift');
    };
    const steps = [
      ['a', false, ['a']],
      ['b', true, ['a', 'b']],
      ['c', true, ['a', 'b', 'c']],
      ['a', false, ['a', 'b', 'c']],
      ['b', true, ['a', 'c']],
      ['background', false, []],
      ['c', false, ['c']],
      ['outside', false, []],
    ];
    const places = { a: [30, 30], b: [110, 30], c: [190, 30], background: [110, 90], outside: [110, 150] };
    for (const [where, shift, expected] of steps) {
      await click(await at(...places[where]), shift);
      assert.deepEqual(await selection(page), expected, `${shift ? 'Shift+' : ''}press on ${where}`);
    }
    // Each pick set the source to "canvas", which the properties panel takes and clears again (the
    // switch back from the layers list is tested with the panel).
    assert.equal(await ui(page, (u) => u.selectionSource), null);

    await click(await at(30, 30));
    await nextFrames(page);
    const anchor = await transformerAnchor(page, '.bottom-right');
    await page.mouse.move(anchor.x, anchor.y);
    await page.mouse.down();
    await page.mouse.up();
    assert.deepEqual(await selection(page), ['a']);

    // A right press selects too, and asks for the context menu where the pointer is. The press on
    // the anchor redraws the layer; its hit graph is current only from the next frame on.
    await nextFrames(page);
    const b = await at(110, 30);
    await page.mouse.click(b.x, b.y, { button: 'right' });
    assert.deepEqual(await selection(page), ['b']);
    const menu = await ui(page, (u) => [u.isContextMenuVisible, u.contextMenuPosition]);
    assert.equal(menu[0], true);
    // Client coordinates arrive in whole px.
    assert.ok(Math.abs(menu[1].x - b.x) <= 1 && Math.abs(menu[1].y - b.y) <= 1, JSON.stringify(menu[1]));
  },

  'a drag snaps to the label edge, holds there until 10 px away, stores the snapped position, and one undo returns it': async (t) => {
    const page = await openEditor(t, { shapes: [shape('rectangle', 's', { x: 60, y: 80, width: 20, height: 10 })] });
    const grip = await toScreen(page, { x: 60, y: 80 });
    await page.mouse.click(grip.x, grip.y);
    // One edit before the drag, so that the drag folds into a single undo step.
    await page.keyboard.press('ArrowRight');
    assert.equal((await storedShape(page, 's')).x, 61);

    const { zoom } = await stageInfo(page);
    const grab = await toScreen(page, { x: 61, y: 80 });
    const pointerAt = (leftEdge) => ({ x: grab.x + (leftEdge + 10 - 61) * zoom, y: grab.y });
    await page.mouse.move(grab.x, grab.y);
    await page.mouse.down();
    for (const [leftEdge, expectedCentre, guides] of [
      [20, undefined, 0],
      [3.5, 10, 1],
      [8, 10, 1],
      [12, undefined, 0],
      [3.5, 10, 1],
    ]) {
      const to = pointerAt(leftEdge);
      await page.mouse.move(to.x, to.y, { steps: 4 });
      await nextFrames(page);
      const node = await shapeNode(page, 's');
      if (expectedCentre === undefined) close(node.x, leftEdge + 10, 0);
      else assert.equal(node.x, expectedCentre, `left edge at ${leftEdge}`);
      const red = await page.evaluate(() => window.Konva.stages[0].find((n) => n.getAttr('stroke') === '#ef4444').length);
      assert.equal(red, guides, `guides with the left edge at ${leftEdge}`);
    }
    await page.mouse.up();
    assert.equal((await storedShape(page, 's')).x, 10);
    assert.equal(await page.evaluate(() => window.Konva.stages[0].find((n) => n.getAttr('stroke') === '#ef4444').length), 0);

    await page.keyboard.press('Control+z');
    assert.equal((await storedShape(page, 's')).x, 61);
    await eventually(async () => assert.equal((await shapeNode(page, 's')).x, 61));
  },

  'dragging empty space pans the view and changes no shape; a locked shape pans too': async (t) => {
    const page = await openEditor(t, { shapes: [shape('rectangle', 'locked', { x: 60, y: 40, width: 40, height: 40, locked: true })] });
    const before = await stageInfo(page);
    const from = await toScreen(page, { x: 60, y: 40 });
    await drag(page, from, { x: from.x + 50, y: from.y + 30 });
    const after = await stageInfo(page);
    close(after.x - before.x, 50, 0);
    close(after.y - before.y, 30, 0);
    assert.deepEqual([(await storedShape(page, 'locked')).x, (await storedShape(page, 'locked')).y], [60, 40]);
    // The pressed locked shape is selected and shows its lock mark, 24 screen px across at any zoom.
    for (const zoom of [2.25, 0.5, 20]) {
      await design(page, (d, z) => d.setCanvasScale(z), zoom);
      await eventually(async () => {
        const mark = await page.evaluate(() => {
          const stage = window.Konva.stages[0];
          const group = stage.getLayers().at(-1).getChildren().at(-1);
          return { kind: group.getClassName(), across: group.width() * stage.scaleX(), listening: group.listening() };
        });
        assert.deepEqual(mark, { kind: 'Group', across: 24, listening: false });
      });
    }
  },

  'a corner resize keeps the ratio (Shift frees it) and leaves the node at scale 1': async (t) => {
    const page = await openEditor(t, { shapes: [shape('rectangle', 'r', { x: 100, y: 55, width: 100, height: 50, strokeWidth: 4 })] });
    const centre = await toScreen(page, { x: 100, y: 55 });
    await page.mouse.click(centre.x, centre.y);
    await nextFrames(page);

    let anchor = await transformerAnchor(page, '.bottom-right');
    await drag(page, anchor, { x: anchor.x + 45, y: anchor.y + 5 });
    let r = await storedShape(page, 'r');
    assert.ok(r.width > 110, `grew: ${r.width}`);
    close(r.width / r.height, 2);
    let node = await shapeNode(page, 'r');
    assert.deepEqual([node.scaleX, node.scaleY], [1, 1]);
    // The stored size is the whole drawn box, outline included.
    const box = await page.evaluate(() => {
      const stage = window.Konva.stages[0];
      return stage.getLayers()[0].getChildren().find((n) => n.id() === 'r').getClientRect({ relativeTo: stage.getLayers()[0] });
    });
    close(box.width, r.width, 1);
    close(box.height, r.height, 1);

    anchor = await transformerAnchor(page, '.bottom-right');
    await drag(page, anchor, { x: anchor.x + 40, y: anchor.y - 30 }, { shift: true });
    r = await storedShape(page, 'r');
    assert.ok(Math.abs(r.width / r.height - 2) > 0.3, `ratio freed: ${r.width} × ${r.height}`);
    node = await shapeNode(page, 'r');
    assert.deepEqual([node.scaleX, node.scaleY], [1, 1]);
  },

  'turning a shape by −30° stores 330': async (t) => {
    const page = await openEditor(t, { shapes: [shape('rectangle', 'r', { x: 113, y: 60, width: 60, height: 30 })] });
    const centre = await toScreen(page, { x: 113, y: 60 });
    await page.mouse.click(centre.x, centre.y);
    await nextFrames(page);
    const handle = await transformerAnchor(page, '.rotater');
    const radius = centre.y - handle.y;
    const angle = (-30 * Math.PI) / 180;
    const target = { x: centre.x + radius * Math.sin(angle), y: centre.y - radius * Math.cos(angle) };
    await drag(page, handle, target, { steps: 10 });
    const r = await storedShape(page, 'r');
    assert.ok(r.rotation > 328 && r.rotation < 332, `rotation ${r.rotation}`);
    close(r.x, 113);
    close(r.y, 60);
  },

  'an image tinted red shows red pixels; black or a colour that does not parse shows its own colours': async (t) => {
    const page = await openEditor(t, { shapes: [shape('image', 'img', { x: 60, y: 50, width: 40, height: 40, strokeWidth: 0 })] });
    // A black bitmap with a transparent right half.
    const src = await page.evaluate(() => {
      const canvas = document.createElement('canvas');
      canvas.width = 20;
      canvas.height = 20;
      const ctx = canvas.getContext('2d');
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, 10, 20);
      return canvas.toDataURL('image/png');
    });
    const inked = { x: 50, y: 50 };
    const clear = { x: 70, y: 50 };
    const show = async (stroke, expected, at = inked) => {
      await design(page, (d, [src, stroke]) => d.updateShapes([{ id: 'img', props: { src, stroke } }]), [src, stroke]);
      await eventually(async () => assert.deepEqual((await canvasPixel(page, at)).slice(0, 3), expected, `stroke ${stroke}`));
    };
    await show('#ff0000', [255, 0, 0]);
    await show('#f00', [255, 0, 0]);
    await show('#ff0000', [255, 255, 255], clear); // the label shows through transparent pixels
    await show('#000000', [0, 0, 0]);
    await show('transparent', [0, 0, 0]);
    // Without a usable bitmap the image is a solid box in its stroke colour.
    await design(page, (d) => d.updateShapes([{ id: 'img', props: { src: '', stroke: '#0000ff' } }]));
    await eventually(async () => assert.deepEqual((await canvasPixel(page, clear)).slice(0, 3), [0, 0, 255]));
  },

  'a tinted picture is cached no finer than a 600 dpi print needs; one past its bound is never decoded': async (t) => {
    const src = `data:image/png;base64,${whitePng(4724, 4724).toString('base64')}`;
    const picture = shape('image', 'img', { x: 60, y: 50, width: 40, height: 40, strokeWidth: 0, stroke: '#ff0000', src, originalWidth: 4724, originalHeight: 4724 });
    const page = await openEditor(t, { shapes: [picture] });
    const drawn = () =>
      page.evaluate(() => {
        const node = window.Konva.stages[0].findOne('#img').findOne('Image');
        const cache = node._cache.get('canvas')?.scene;
        return { cache: cache && [cache.width, cache.height], source: node.image()?.src.slice(0, 22) };
      });
    // 40 design px at 6.25 image px each, not the bitmap's 4,724.
    await eventually(async () => assert.deepEqual(await drawn(), { cache: [250, 250], source: 'data:image/png;base64,' }));
    assert.deepEqual((await canvasPixel(page, { x: 60, y: 50 })).slice(0, 3), [255, 0, 0]);
    // However it came in, a picture past its bound shows its placeholder, never its own bitmap.
    const huge = `data:image/png;base64,${whitePng(10_000, 10_000).toString('base64')}`;
    await design(page, (d, [picture, src]) => d.loadDesign([{ ...picture, src }]), [picture, huge]);
    await eventually(async () => assert.equal((await drawn()).source, 'data:image/svg+xml;bas'));
  },

  'a picture reaches its node once the web view has decoded it, and one that will not decode as it loaded': async (t) => {
    const page = await openEditor(t, { beforeLoad: holdDecodes });
    const [red, green] = await colourPictures(page, ['#ff0000', '#00ff00']);
    const picture = (id, x, src) => shape('image', id, { x, y: 50, width: 40, height: 40, strokeWidth: 0, stroke: '#000000', src });
    const shown = (id) => page.evaluate((id) => window.Konva.stages[0].findOne(`#${id}`).findOne('Image').image()?.src ?? null, id);
    const rgb = async (at) => (await canvasPixel(page, at)).slice(0, 3);

    await design(page, (d, shapes) => d.loadDesign(shapes), [picture('a', 50, red)]);
    await eventually(async () => assert.deepEqual(await heldDecodes(page), [red]));
    await nextFrames(page);
    assert.equal(await shown('a'), null, 'no picture on the node while it decodes');
    await answerDecode(page, red, true);
    await eventually(async () => assert.deepEqual(await rgb({ x: 50, y: 50 }), [255, 0, 0]));

    await design(page, (d, shapes) => d.loadDesign(shapes), [picture('b', 100, green)]);
    await eventually(async () => assert.deepEqual(await heldDecodes(page), [green]));
    await answerDecode(page, green, false);
    await eventually(async () => assert.deepEqual(await rgb({ x: 100, y: 50 }), [0, 255, 0]));
    assert.equal(await shown('b'), green);
  },

  'serves the five faces under their family names and lists the interface fonts': async (t) => {
    const page = await openEditor(t);
    const families = ['Manrope', 'Oswald', 'Product Sans', 'Elite Math', 'Courier Tiklon'];
    const loaded = await page.evaluate(async (families) => {
      const faces = await Promise.all(families.map((f) => document.fonts.load(`16px "${f}"`, 'ab')));
      return faces.map((list) => list.length);
    }, families);
    assert.deepEqual(loaded, [1, 1, 1, 1, 1]);
    // The face behind "Courier Tiklon" is monospaced, whatever the system has.
    const widths = await page.evaluate(() =>
      ['iiiiii', 'MMMMMM'].map((text) => {
        const span = document.createElement('span');
        span.style.font = '20px "Courier Tiklon"';
        span.textContent = text;
        document.body.append(span);
        const width = span.getBoundingClientRect().width;
        span.remove();
        return width;
      }),
    );
    close(widths[0], widths[1], 1);
    const declared = await page.evaluate(() =>
      getComputedStyle(document.documentElement).getPropertyValue('--font-interface').split(',').map((f) => f.trim()),
    );
    const interfaceFonts = [...families, 'Segoe UI', 'Calibri', 'Arial', 'Times New Roman', 'Verdana', 'Tahoma', 'Georgia', 'Courier New'];
    assert.deepEqual(declared, interfaceFonts.map((f) => `"${f}"`));
    assert.deepEqual(await ui(page, (u) => u.fontFamilies), interfaceFonts);
  },
};
