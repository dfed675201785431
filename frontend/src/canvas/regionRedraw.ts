// While shapes are dragged, transformed or edited in place, the layer redraws only where something
// changed: where the moving nodes were and are now, and where any other node changed. It clears and
// draws those regions alone, with the nodes that reach into them, in z-order; long runs of nodes that
// stay still are copied there from bitmaps drawn once (a crowded design has dozens of nodes in a small
// region). A frame then costs the moving nodes, and the web view repaints only that part of the
// canvas (a canvas repaints the part its drawing touched): a whole-canvas redraw costs tens of
// milliseconds in a software-drawn view. A region is drawn on a canvas of its own, outside the page,
// and copied onto the layer: WebKit counts as touched the whole box of each path drawn, whatever the
// clip, so the label's border drawn into a small region repainted the whole label every frame.
//
// The layer stays one layer with all its nodes. A zoom, pan or resize of the view redraws it whole.
// The hit graph is left alone until the end, as during any drag, and drawn again then with the rest.
// Drawings onto other canvases (exports, thumbnails, the hit canvas) are untouched.

import Konva from 'konva';
import type { Canvas } from 'konva/lib/Canvas';
import type { Container } from 'konva/lib/Container';
import { SceneCanvas } from 'konva/lib/Canvas';
import { createStore } from 'zustand/vanilla';
import { joinRegions, meets, pixelRegion, type Rect } from './regions';
import { stillRuns } from './stillRuns';

/** How often the views beside the canvas follow a gesture's changes, in ms: see `canvasGesture`. */
export const GESTURE_FOLLOW_MS = 250;

/**
 * Whether a gesture redraws the canvas around its changes now, and a count that steps every
 * `GESTURE_FOLLOW_MS` while it does. The panels beside the canvas follow the gesture's changes at
 * that pace instead of every frame: in a web view drawn in software, two fields changing in one
 * frame repaint a wide part of the window, which costs a frame of its own.
 */
export const canvasGesture = createStore<{ running: boolean; step: number }>(() => ({ running: false, step: 0 }));

type DrawChildren = (method: string, canvas: Canvas | undefined, top?: Konva.Node, bufferCanvas?: unknown) => void;
type WithDrawChildren = { _drawChildren: DrawChildren };
type WithRequestDraw = { _requestDraw: () => void };

/**
 * With more moving children than this the layer is drawn whole each frame: the regions of so many
 * cover most of it, and placing and joining them would cost more than drawing what they leave out
 * (joining grows with the square of their number: a drag of 2,000 shapes spent seconds a frame).
 */
export const MOST_LIVE_CHILDREN = 100;

/** Anti-aliasing reaches a pixel past a shape's box. */
const EDGE = 2;

/** Where a node's drawing may reach past the box Konva gives (glyphs, mitred corners), in its own units. */
function overreach(node: Konva.Node): number {
  const parts = node instanceof Konva.Container ? [node, ...node.find('Shape')] : [node];
  let reach = 0;
  for (const part of parts) {
    if (part instanceof Konva.Text || part instanceof Konva.TextPath) reach = Math.max(reach, 0.6 * part.fontSize());
    if (part instanceof Konva.Shape && part.strokeEnabled()) reach = Math.max(reach, 3 * part.strokeWidth());
  }
  return reach;
}

/** Where a child of the layer may draw, in stage px; null when it draws nothing. */
function place(node: Konva.Node): Rect | null {
  if (!node.isVisible()) return null;
  const { x, y, width, height } = node.getClientRect();
  const scale = Math.max(Math.abs(node.getAbsoluteScale().x), Math.abs(node.getAbsoluteScale().y));
  const reach = EDGE + overreach(node) * scale;
  return { x: x - reach, y: y - reach, width: width + 2 * reach, height: height + 2 * reach };
}

/** The one redraw of this kind at a time: only one gesture runs on the page's one stage. */
let active: (() => void) | null = null;

/**
 * Redraws each of `layers` around what changes until the returned function is called, which draws
 * them whole again. `isLive` names the children that move (the dragged shapes, the transformer),
 * looked at every frame; every other child is redrawn when it asks to be, and where it was when it goes.
 */
export function redrawAroundChanges(layers: readonly Konva.Layer[], isLive: (node: Konva.Node) => boolean): () => void {
  active?.();
  const changedIn = new Map<Konva.Layer, Set<Konva.Node>>(layers.map((layer) => [layer, new Set()]));
  // A node that asks to be drawn again is redrawn where it was and where it is.
  const nodeProto = Konva.Node.prototype as unknown as WithRequestDraw;
  const requestDraw = nodeProto._requestDraw;
  const noteChange = (node: Konva.Node) => {
    for (let child = node, parent = node.getParent(); parent; child = parent, parent = parent.getParent()) {
      const changed = parent instanceof Konva.Layer && changedIn.get(parent);
      if (changed) {
        changed.add(child);
        break;
      }
    }
  };
  nodeProto._requestDraw = function (this: Konva.Node) {
    noteChange(this);
    requestDraw.call(this);
  };
  const stops = layers.map((layer) => redrawLayerAroundChanges(layer, isLive, changedIn.get(layer) as Set<Konva.Node>));
  canvasGesture.setState({ running: true });
  const pace = window.setInterval(() => canvasGesture.setState((s) => ({ step: s.step + 1 })), GESTURE_FOLLOW_MS);

  function stop() {
    if (active !== stop) return;
    active = null;
    nodeProto._requestDraw = requestDraw;
    for (const stopLayer of stops) stopLayer();
    window.clearInterval(pace);
    canvasGesture.setState({ running: false });
  }
  active = stop;
  return stop;
}

/** Still children drawn from one bitmap. */
interface Run {
  nodes: Konva.Node[];
  canvas: SceneCanvas | null;
  dirty: boolean;
}

/** One layer's part of `redrawAroundChanges`; `changed` collects its children that asked to be drawn. */
function redrawLayerAroundChanges(layer: Konva.Layer, isLive: (node: Konva.Node) => boolean, changed: Set<Konva.Node>) {
  const layerCanvas = layer.getCanvas();
  const placed = new Map<Konva.Node, Rect | null>();
  for (const child of layer.getChildren()) placed.set(child, place(child));
  const viewOf = () => [...layer.getAbsoluteTransform().getMatrix(), layerCanvas.getWidth(), layerCanvas.getHeight()].join();
  let view = viewOf();

  const target = layer as unknown as WithDrawChildren & { drawHit: Konva.Layer['drawHit'] };
  const drawChildren = target._drawChildren;
  const clearsBeforeDraw = layer.clearBeforeDraw();
  layer.clearBeforeDraw(false);
  // The hit graph waits for the end of the gesture.
  target.drawHit = () => layer;

  // The still runs, each drawn into a bitmap of the layer's size when first needed and again after one
  // of its nodes changed or the view did. Should the children change around a run, the runs end and
  // their nodes are drawn one by one.
  const start = layer.getChildren().slice();
  let runs: Run[] = stillRuns(start, isLive).map(({ start: first, length }) => ({
    nodes: start.slice(first, first + length),
    canvas: null,
    dirty: true,
  }));
  const runOf = new Map<Konva.Node, Run>();
  for (const run of runs) for (const node of run.nodes) runOf.set(node, run);
  const dropRuns = () => {
    for (const run of runs) if (run.canvas) Konva.Util.releaseCanvas(run.canvas._canvas);
    runs = [];
    runOf.clear();
  };
  /** Every run still stands in the children in one piece. */
  const runsIntact = (now: readonly Konva.Node[]) =>
    runs.every((run) => {
      const first = now.indexOf(run.nodes[0]);
      return first >= 0 && run.nodes.every((node, k) => now[first + k] === node);
    });
  /** Where each region is drawn before it is copied onto the layer: a canvas of the layer's size, outside the page. */
  let scratch: SceneCanvas | null = null;
  const scratchCanvas = () => {
    const ratio = layerCanvas.getPixelRatio();
    if (!scratch) scratch = new SceneCanvas({ width: 0, height: 0, pixelRatio: ratio });
    if (scratch.getPixelRatio() !== ratio) scratch.setPixelRatio(ratio);
    if (scratch.getWidth() !== layerCanvas.getWidth() || scratch.getHeight() !== layerCanvas.getHeight()) {
      scratch.setSize(layerCanvas.getWidth() / ratio, layerCanvas.getHeight() / ratio);
    }
    return scratch;
  };
  const bitmapOf = (run: Run) => {
    const ratio = layerCanvas.getPixelRatio();
    if (!run.canvas) run.canvas = new SceneCanvas({ width: 0, height: 0, pixelRatio: ratio });
    const canvas = run.canvas;
    if (run.dirty) {
      if (canvas.getPixelRatio() !== ratio) canvas.setPixelRatio(ratio);
      if (canvas.getWidth() !== layerCanvas.getWidth() || canvas.getHeight() !== layerCanvas.getHeight()) {
        canvas.setSize(layerCanvas.getWidth() / ratio, layerCanvas.getHeight() / ratio);
      } else {
        canvas.getContext().clear();
      }
      for (const node of run.nodes) node.drawScene(canvas);
      run.dirty = false;
    }
    return canvas;
  };

  /** Whether `placed` holds where every child was last drawn: a whole drawing of many moving ones leaves it. */
  let placesKnown = true;
  const drawWhole = (now: readonly Konva.Node[], placing = true) => {
    layerCanvas.getContext().clear();
    for (const child of now) {
      child.drawScene(layerCanvas);
      if (placing) placed.set(child, place(child));
    }
    if (!placing) placed.clear();
    placesKnown = placing;
    for (const run of runs) run.dirty = true;
  };

  target._drawChildren = function (this: Container, method, canvas, top, bufferCanvas) {
    if (method !== 'drawScene' || canvas !== layerCanvas || top) {
      return drawChildren.call(this, method, canvas, top, bufferCanvas);
    }
    const now = layer.getChildren();
    if (runs.length && !runsIntact(now)) dropRuns();
    const shown = viewOf();
    let live = 0;
    for (const child of now) if (isLive(child)) live++;
    if (shown !== view || live > MOST_LIVE_CHILDREN || !placesKnown) {
      view = shown;
      changed.clear();
      drawWhole(now, live <= MOST_LIVE_CHILDREN);
      return;
    }
    const rects: Rect[] = [];
    const add = (at: Rect | null | undefined) => {
      if (!at) return;
      const region = pixelRegion(at, layerCanvas.getPixelRatio(), {
        width: layerCanvas.getWidth() / layerCanvas.getPixelRatio(),
        height: layerCanvas.getHeight() / layerCanvas.getPixelRatio(),
      });
      if (region) rects.push(region);
    };
    for (const [node, at] of placed) {
      if (node.getParent() === layer) continue;
      add(at);
      placed.delete(node);
    }
    for (const child of now) {
      if (!isLive(child) && !changed.has(child) && placed.has(child)) continue;
      const run = runOf.get(child);
      if (run && changed.has(child)) run.dirty = true;
      add(placed.get(child));
      const at = place(child);
      add(at);
      placed.set(child, at);
    }
    changed.clear();
    const regions = joinRegions(rects);
    if (!regions.length) return;
    const drawn = scratchCanvas();
    const context = drawn.getContext();
    const onLayer = layerCanvas.getContext()._context;
    const ratio = layerCanvas.getPixelRatio();
    /**
     * Draws a region of `from` over the same place of `to` (in place of what is there, with `replace`),
     * in whole device pixels, which copy exactly.
     */
    const copy = (to: CanvasRenderingContext2D, from: HTMLCanvasElement, [x, y, w, h]: number[], replace = false) => {
      to.save();
      to.setTransform(1, 0, 0, 1, 0, 0);
      to.globalAlpha = 1;
      to.globalCompositeOperation = 'source-over';
      if (replace) to.clearRect(x, y, w, h);
      to.drawImage(from, x, y, w, h, x, y, w, h);
      to.restore();
    };
    for (const region of regions) {
      const device = [region.x * ratio, region.y * ratio, region.width * ratio, region.height * ratio];
      context.save();
      context.beginPath();
      context.rect(region.x, region.y, region.width, region.height);
      context.clip();
      context.clearRect(region.x, region.y, region.width, region.height);
      for (const child of now) {
        const run = runOf.get(child);
        if (run) {
          // The run's pixels of the region, once, at its first node.
          if (child === run.nodes[0]) copy(context._context, bitmapOf(run)._canvas, device);
          continue;
        }
        const at = placed.get(child);
        if (at && meets(at, region)) {
          child.drawScene(drawn, top, bufferCanvas as never);
        }
      }
      context.restore();
    }
    // Copied once all are drawn: a canvas read as a picture has its drawing so far done first, and
    // chromium does that at each read (a copy a region took it from 60 to 42 frames a second).
    for (const region of regions) {
      copy(onLayer, drawn._canvas, [region.x * ratio, region.y * ratio, region.width * ratio, region.height * ratio], true);
    }
  };

  return () => {
    dropRuns();
    if (scratch) Konva.Util.releaseCanvas(scratch._canvas);
    delete (target as Partial<WithDrawChildren>)._drawChildren;
    if (target._drawChildren !== drawChildren) target._drawChildren = drawChildren;
    delete (target as Partial<typeof target>).drawHit;
    layer.clearBeforeDraw(clearsBeforeDraw);
    layer.batchDraw();
  };
}
