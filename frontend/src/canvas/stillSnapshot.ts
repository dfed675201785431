// While shapes are dragged or transformed, the layer draws the long runs of nodes that stay still from
// bitmaps taken at the start, so that a frame costs the moving nodes, not the whole design. The layer
// stays one layer and keeps its z-order: each bitmap is drawn where its run of nodes stands.
//
// A run is drawn again from its nodes after one of them changes (Konva asks for a redraw on every
// change of a node: that request is watched), and every run after the view is zoomed, panned or
// resized. Should the layer's children change around a run, the snapshot ends and the layer draws
// node by node again. Drawings onto other canvases (exports, thumbnails, the hit graph) are untouched.

import Konva from 'konva';
import { SceneCanvas, type Canvas } from 'konva/lib/Canvas';
import type { Container } from 'konva/lib/Container';
import { stillRuns } from './stillRuns';

interface Snapshot {
  nodes: Konva.Node[];
  canvas: SceneCanvas;
  dirty: boolean;
}

type DrawChildren = (method: string, canvas: Canvas | undefined, top?: Konva.Node, bufferCanvas?: unknown) => void;
type WithDrawChildren = { _drawChildren: DrawChildren };
type WithRequestDraw = { _requestDraw: () => void };

/** The one snapshot at a time: only one gesture runs on the page's one stage. */
let active: (() => void) | null = null;

/**
 * Draws the still runs of the layer from bitmaps until the returned function is called. `isLive`
 * names the nodes that move (the dragged shapes, the transformer); nodes added later are drawn live.
 */
export function drawStillFromBitmaps(layer: Konva.Layer, isLive: (node: Konva.Node) => boolean): () => void {
  active?.();
  const children = layer.getChildren().slice();
  const runs = stillRuns(children, isLive);
  if (runs.length === 0) return () => {};

  const layerCanvas = layer.getCanvas();
  const snapshots: Snapshot[] = runs.map(({ start, length }) => ({
    nodes: children.slice(start, start + length),
    canvas: new SceneCanvas({ width: 0, height: 0, pixelRatio: layerCanvas.getPixelRatio() }),
    dirty: true,
  }));
  const snapshotOf = new Map<Konva.Node, Snapshot>();
  for (const snapshot of snapshots) for (const node of snapshot.nodes) snapshotOf.set(node, snapshot);
  const firstOf = new Map(snapshots.map((snapshot) => [snapshot.nodes[0], snapshot]));
  let view = '';

  // A change of a node inside a run (or of anything within it) makes that run's bitmap stale.
  const nodeProto = Konva.Node.prototype as unknown as WithRequestDraw;
  const requestDraw = nodeProto._requestDraw;
  nodeProto._requestDraw = function (this: Konva.Node) {
    let child: Konva.Node | null = this;
    while (child && child.getParent() !== layer) child = child.getParent();
    const snapshot = child && snapshotOf.get(child);
    if (snapshot) snapshot.dirty = true;
    requestDraw.call(this);
  };

  const target = layer as unknown as WithDrawChildren;
  const drawChildren = target._drawChildren;

  /** The children still hold every run in one piece; anything else may stand between runs. */
  const intact = (now: readonly Konva.Node[]) => {
    for (let i = 0; i < now.length; i++) {
      const snapshot = snapshotOf.get(now[i]);
      if (!snapshot) continue;
      if (firstOf.get(now[i]) !== snapshot) return false;
      if (snapshot.nodes.some((node, k) => now[i + k] !== node)) return false;
      i += snapshot.nodes.length - 1;
    }
    return true;
  };

  const render = (snapshot: Snapshot) => {
    const { canvas } = snapshot;
    if (canvas.getPixelRatio() !== layerCanvas.getPixelRatio()) canvas.setPixelRatio(layerCanvas.getPixelRatio());
    const width = layerCanvas.getWidth() / layerCanvas.getPixelRatio();
    const height = layerCanvas.getHeight() / layerCanvas.getPixelRatio();
    if (canvas.getWidth() !== layerCanvas.getWidth() || canvas.getHeight() !== layerCanvas.getHeight()) {
      canvas.setSize(width, height);
    } else {
      canvas.getContext().clear();
    }
    for (const node of snapshot.nodes) node.drawScene(canvas);
    snapshot.dirty = false;
  };

  target._drawChildren = function (this: Container, method, canvas, top, bufferCanvas) {
    const now = layer.getChildren();
    if (method !== 'drawScene' || canvas !== layerCanvas || top || !intact(now)) {
      if (method === 'drawScene' && canvas === layerCanvas && !top) stop();
      return drawChildren.call(this, method, canvas, top, bufferCanvas);
    }
    // The bitmaps hold the nodes as the view showed them: a zoom, a pan or a resize redraws them all.
    const shown = [...layer.getAbsoluteTransform().getMatrix(), layerCanvas.getWidth(), layerCanvas.getHeight()].join();
    if (shown !== view) {
      view = shown;
      for (const snapshot of snapshots) snapshot.dirty = true;
    }
    const context = layerCanvas.getContext()._context;
    for (let i = 0; i < now.length; i++) {
      const snapshot = firstOf.get(now[i]);
      if (!snapshot) {
        now[i].drawScene(layerCanvas, top, bufferCanvas as never);
        continue;
      }
      if (snapshot.dirty) render(snapshot);
      context.save();
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.globalAlpha = 1;
      context.globalCompositeOperation = 'source-over';
      context.drawImage(snapshot.canvas._canvas, 0, 0);
      context.restore();
      i += snapshot.nodes.length - 1;
    }
  };

  function stop() {
    if (active !== stop) return;
    active = null;
    nodeProto._requestDraw = requestDraw;
    delete (target as Partial<WithDrawChildren>)._drawChildren;
    if (target._drawChildren !== drawChildren) target._drawChildren = drawChildren;
    for (const snapshot of snapshots) Konva.Util.releaseCanvas(snapshot.canvas._canvas);
    layer.batchDraw();
  }
  active = stop;
  return stop;
}
