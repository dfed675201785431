// A layer that draws nothing has its canvas hidden: a software-drawn web view blends every shown
// canvas into each repainted area, transparent or not, which over the whole stage costs milliseconds
// a canvas every frame (the snap guides' layers are empty but during a drag, the transformer's while
// nothing is selected).

import Konva from 'konva';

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
    const visibility = layer.getChildren().some(drawsSomething) ? '' : 'hidden';
    if (canvas.style.visibility !== visibility) canvas.style.visibility = visibility;
  };
  layer.on('draw.empty', follow);
  follow();
  return () => {
    layer.off('draw.empty');
    canvas.style.visibility = '';
  };
}
