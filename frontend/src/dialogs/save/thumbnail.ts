// The library's picture of a design: the label area of the canvas, shapes only, 200 px wide in the
// label's proportions, as a PNG data URL. A picture that cannot be made is no reason to refuse a save.

import Konva from 'konva';
import { useDesignStore } from '../../store/designStore';

export const THUMBNAIL_WIDTH = 200;

// Until the shared label-area image step is there: the same borrow of the stage, within one
// synchronous step so that the screen never shows it.
function labelImageDataUrl({ pixelRatio }: { pixelRatio: number }): string {
  const stage = Konva.stages[0];
  const layer = stage?.getLayers()[0];
  if (!stage || !layer) throw new Error('no stage');
  const { shapes, canvasSizePixels } = useDesignStore.getState();
  const ids = new Set(shapes.map((shape) => shape.id));
  const hidden = layer.getChildren((node) => !ids.has(node.id()));
  const saved = { scale: stage.scale(), position: stage.position(), visible: hidden.map((node) => node.visible()) };
  try {
    stage.scale({ x: 1, y: 1 });
    stage.position({ x: 0, y: 0 });
    hidden.forEach((node) => node.visible(false));
    return stage.toDataURL({
      x: 0,
      y: 0,
      width: Math.max(1, canvasSizePixels.width),
      height: Math.max(1, canvasSizePixels.height),
      pixelRatio,
      mimeType: 'image/png',
    });
  } finally {
    stage.scale(saved.scale ?? { x: 1, y: 1 });
    stage.position(saved.position);
    hidden.forEach((node, i) => node.visible(saved.visible[i]));
  }
}

/** The thumbnail of the design as the canvas shows it now, or "" (with a console line) when it cannot be drawn. */
export function designThumbnail(): string {
  try {
    const width = Math.max(1, useDesignStore.getState().canvasSizePixels.width);
    return labelImageDataUrl({ pixelRatio: THUMBNAIL_WIDTH / width });
  } catch (error) {
    console.error('Error generating thumbnail:', error);
    return '';
  }
}
