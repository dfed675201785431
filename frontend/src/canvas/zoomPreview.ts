// While the wheel turns, the shapes' layer is shown as the bitmap it had when the turning began,
// scaled and moved to the zoom and pan of each step, and drawn again node by node once the wheel
// rests. Drawing every node at every step costs a software-drawn web view far more than a frame
// (tens of milliseconds for a few hundred shapes); one bitmap costs one copy. Its hit graph, left
// alone meanwhile, is drawn again before any press can use it.

import type Konva from 'konva';
import { SceneCanvas, type Canvas } from 'konva/lib/Canvas';
import type { Container } from 'konva/lib/Container';

type DrawChildren = (method: string, canvas: Canvas | undefined, top?: Konva.Node, bufferCanvas?: unknown) => void;
type WithDrawChildren = { _drawChildren: DrawChildren };

/**
 * Shows `layer` from a bitmap of how it is drawn now until the returned function is called, which
 * draws it whole again (its hit graph at once, so that a press right after finds the shapes where
 * they now are).
 */
export function previewLayerFromBitmap(layer: Konva.Layer): () => void {
  const layerCanvas = layer.getCanvas();
  const ratio = layerCanvas.getPixelRatio();
  const bitmap = new SceneCanvas({ width: layerCanvas.getWidth() / ratio, height: layerCanvas.getHeight() / ratio, pixelRatio: ratio });
  bitmap.getContext()._context.drawImage(layerCanvas._canvas, 0, 0);
  const [a0, , , d0, e0, f0] = layer.getAbsoluteTransform().getMatrix();

  const target = layer as unknown as WithDrawChildren & { drawHit: Konva.Layer['drawHit'] };
  const drawChildren = target._drawChildren;
  target.drawHit = () => layer;
  target._drawChildren = function (this: Container, method, canvas, top, bufferCanvas) {
    if (method !== 'drawScene' || canvas !== layerCanvas || top) {
      return drawChildren.call(this, method, canvas, top, bufferCanvas);
    }
    // A point shown at q0 = e0 + a0 · p is shown at q1 = e1 + a1 · p = e1 + (a1 / a0) (q0 - e0).
    const [a1, , , d1, e1, f1] = layer.getAbsoluteTransform().getMatrix();
    const sx = a1 / a0;
    const sy = d1 / d0;
    const context = layerCanvas.getContext()._context;
    context.save();
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, layerCanvas.getWidth(), layerCanvas.getHeight());
    context.setTransform(sx, 0, 0, sy, (e1 - sx * e0) * ratio, (f1 - sy * f0) * ratio);
    context.drawImage(bitmap._canvas, 0, 0);
    context.restore();
  };

  let stopped = false;
  return () => {
    if (stopped) return;
    stopped = true;
    delete (target as Partial<WithDrawChildren>)._drawChildren;
    if (target._drawChildren !== drawChildren) target._drawChildren = drawChildren;
    delete (target as Partial<typeof target>).drawHit;
    layer.drawHit();
    layer.batchDraw();
  };
}
