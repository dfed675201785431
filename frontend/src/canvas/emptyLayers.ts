// A layer that draws nothing has its canvas hidden: a software-drawn web view blends every shown
// canvas into each repainted area, transparent or not, which over the whole stage (a pan, a resize)
// costs milliseconds a canvas every frame. A canvas shown or hidden repaints all of its area, so
// during a gesture a layer that empties stays shown (the snap guides come and go many times a drag);
// it is hidden once the gesture ends.

import Konva from 'konva';
import { canvasGesture } from './regionRedraw';

/** Whether `node` puts anything on its canvas: a transformer attached to nothing draws nothing. */
export function drawsSomething(node: Konva.Node): boolean {
  if (!node.isVisible()) return false;
  if (node instanceof Konva.Transformer) return node.nodes().length > 0;
  if (node instanceof Konva.Container) return node.getChildren().some(drawsSomething);
  return true;
}

/** Hides `layer`'s canvas whenever it has been drawn with nothing on it, until the returned function is called. */
export function hideWhileEmpty(layer: Konva.Layer): () => void {
  const canvas = layer.getCanvas()._canvas;
  const follow = () => {
    const shown = layer.getChildren().some(drawsSomething) || (canvasGesture.getState().running && canvas.style.visibility !== 'hidden');
    const visibility = shown ? '' : 'hidden';
    if (canvas.style.visibility !== visibility) canvas.style.visibility = visibility;
  };
  layer.on('draw.empty', follow);
  const unsubscribe = canvasGesture.subscribe((now, before) => {
    if (before.running && !now.running) follow();
  });
  follow();
  return () => {
    layer.off('draw.empty');
    unsubscribe();
    canvas.style.visibility = '';
  };
}
