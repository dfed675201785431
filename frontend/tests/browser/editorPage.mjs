// Opening the editor with a design and reading the canvas, for the canvas and shortcut tests.
//
//   const page = await openEditor(t, { shapes: [rect('a', { x: 60, y: 40 })], margin: 2 });
//   await design(page, (d) => d.selectShape('a'));          // runs in the page on the design store's state
//   const p = await toScreen(page, { x: 60, y: 40 });       // design px → page px
import assert from 'node:assert/strict';
import { eventually } from './helpers.mjs';

const SHAPE_DEFAULTS = {
  x: 0, y: 0, width: 50, height: 50, rotation: 0, opacity: 1, fill: 'transparent', stroke: '#000000',
  strokeWidth: 1, hasStrokeDash: false, strokeDash: [5, 5], visible: true, locked: false,
};

/** A shape record with the base defaults; the loader fills in the kind's own fields. */
export function shape(type, id, fields = {}) {
  return { ...SHAPE_DEFAULTS, type, id, name: id, ...fields };
}

/**
 * Opens the editor on a new 60 × 30 mm label holding `shapes` (handed over as a page embedding the
 * designer would) and waits until the canvas shows them. The stores are reachable as
 * window.__tiklonStores (the page's test hook).
 */
export async function openEditor(t, { shapes = [], margin, labelType, bridge, beforeLoad } = {}) {
  const page = await t.openPage('/?tiklon-test-hooks', {
    bridge,
    beforeLoad: async (p) => {
      await p.addInitScript(
        ({ shapes, margin, labelType }) => {
          // The handed-over defaults count only while no label settings are stored, and the editor stores
          // them as it starts: a second editor of the same test would get its shapes from the first.
          // Cleared once per page, so that a reload still finds what the page stored.
          if (!sessionStorage.getItem('editorPage.fresh')) {
            localStorage.removeItem('tiklon.labelSettings');
            sessionStorage.setItem('editorPage.fresh', '1');
          }
          const defaults = {};
          if (shapes.length) defaults.labelContent = shapes;
          if (margin !== undefined) defaults.labelMargin = margin;
          if (labelType !== undefined) defaults.labelType = labelType;
          window.__labelDefaults = defaults;
        },
        { shapes, margin, labelType },
      );
      await beforeLoad?.(p);
    },
  });
  await eventually(async () => {
    const ready = await page.evaluate(
      (count) => window.Konva?.stages?.length > 0 && window.__tiklonStores?.design.getState().shapes.length === count,
      shapes.length,
    );
    assert.ok(ready, 'editor not ready');
  });
  // The layer draws (and so can be hit) on the next frame.
  await nextFrames(page);
  return page;
}

/** Runs `fn` in the page with the design store's current state; answers its (serialisable) result. */
export function design(page, fn, arg) {
  return page.evaluate(([source, a]) => new Function(`return (${source})`)()(window.__tiklonStores.design.getState(), a), [
    fn.toString(),
    arg,
  ]);
}

/** The same with the UI store's state. */
export function ui(page, fn, arg) {
  return page.evaluate(([source, a]) => new Function(`return (${source})`)()(window.__tiklonStores.ui.getState(), a), [
    fn.toString(),
    arg,
  ]);
}

export function storedShape(page, id) {
  return design(page, (d, id) => d.shapes.find((s) => s.id === id) ?? null, id);
}

export function selection(page) {
  return design(page, (d) => d.selectedShapes);
}

/** Size, position and zoom of the canvas stage, and where its container sits on the page. */
export function stageInfo(page) {
  return page.evaluate(() => {
    const stage = window.Konva.stages[0];
    const box = stage.container().getBoundingClientRect();
    return { width: stage.width(), height: stage.height(), x: stage.x(), y: stage.y(), zoom: stage.scaleX(), left: box.left, top: box.top };
  });
}

/** A design point in page coordinates. */
export async function toScreen(page, point) {
  const s = await stageInfo(page);
  return { x: s.left + s.x + point.x * s.zoom, y: s.top + s.y + point.y * s.zoom };
}

/** Page position of a transformer part: '.bottom-right', '.rotater', ... */
export function transformerAnchor(page, name) {
  return page.evaluate((name) => {
    const stage = window.Konva.stages[0];
    const box = stage.container().getBoundingClientRect();
    const anchor = stage.findOne('Transformer').findOne(name);
    const p = anchor.getAbsolutePosition();
    return { x: box.left + p.x, y: box.top + p.y };
  }, name);
}

/** Attributes of the node of a shape. */
export function shapeNode(page, id) {
  return page.evaluate((id) => {
    const node = window.Konva.stages[0].getLayers()[0].getChildren().find((n) => n.id() === id);
    return node ? { x: node.x(), y: node.y(), scaleX: node.scaleX(), scaleY: node.scaleY(), rotation: node.rotation() } : null;
  }, id);
}

/** The RGBA of the canvas layer's pixel at a design point. */
export function canvasPixel(page, point) {
  return page.evaluate(({ x, y }) => {
    const stage = window.Konva.stages[0];
    const canvas = stage.getLayers()[0].getCanvas();
    const ratio = canvas.getPixelRatio();
    const sx = (stage.x() + x * stage.scaleX()) * ratio;
    const sy = (stage.y() + y * stage.scaleY()) * ratio;
    return [...canvas.getContext().getImageData(Math.round(sx), Math.round(sy), 1, 1).data];
  }, point);
}

/**
 * A picture (a data URL) as the page draws it: its size and the RGBA bytes of a region of it (x, y, width,
 * height in its pixels; the whole width and height by default).
 */
export function pictureData(page, url, region = {}) {
  return page.evaluate(
    async ({ url, region }) => {
      const image = new Image();
      image.src = url;
      await image.decode();
      const { naturalWidth: width, naturalHeight: height } = image;
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const { x = 0, y = 0, width: w = width, height: h = height } = region;
      return { width, height, data: [...context.getImageData(x, y, w, h).data] };
    },
    { url, region },
  );
}

/** Waits for the next two animation frames, so that frame-bound work (snapping, redraws) has run. */
export function nextFrames(page) {
  return page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

/** Drags with the left button from `from` to `to` in `steps` moves, waiting a frame after each. */
export async function drag(page, from, to, { steps = 8, shift = false } = {}) {
  if (shift) await page.keyboard.down('Shift');
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= steps; i++) {
    await page.mouse.move(from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
    await nextFrames(page);
  }
  await page.mouse.up();
  if (shift) await page.keyboard.up('Shift');
}
