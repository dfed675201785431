// While the wheel turns, the stage keeps the zoom and place it had when the turning began, and its
// canvases, as drawn then, are moved and scaled to each step's zoom and place by a CSS transform of
// the stage's content; once the wheel rests the stage takes the new zoom and is drawn at it. A step
// then draws no canvas at all: the web view shows the canvases it has through the transform. In a
// software-drawn view every canvas drawn anew is one more layer to blend into the repainted area each
// frame, besides its own drawing (tens of milliseconds a frame over the whole stage).
//
// The layers over the shapes' (transformer, guides) are copied onto its canvas as the turning begins
// and hidden, so that one canvas is shown through the transform; the stage is drawn whole once it ends.
//
// Anything the layers draw meanwhile (a shape that comes in steps, a picture that loads) is drawn at
// the stage's zoom and so shows through the same transform where it belongs. Konva reads the pointer
// through the transform too: its pointer positions are the stage's, at the zoom the turning began at.

import type Konva from 'konva';
import type { Point } from './fit';

/** A zoom and the stage's place (its top left corner in the container) at it. */
export interface View extends Point {
  zoom: number;
}

export interface ZoomPreview {
  /** Shows the stage's canvases as they would be drawn at `view`. */
  show(view: View): void;
  /** A point of Konva's pointer (the stage's own px while the preview lasts) in the container's px. */
  toContainer(pointer: Point): Point;
  /** Shows the canvases untransformed again, each layer on its own; the caller draws the stage anew. */
  end(): void;
}

/** The CSS transform that shows a stage drawn at `from` as it would be drawn at `to`. */
export function transformBetween(from: View, to: View): { scale: number; x: number; y: number } {
  // A point shown at q0 = from + from.zoom · p is shown at to + to.zoom · p = s · q0 + (to - s · from).
  const scale = to.zoom / from.zoom;
  return { scale, x: to.x - scale * from.x, y: to.y - scale * from.y };
}

/** Previews zooms of `stage`, as it is drawn now at `from`, until `end`. */
export function previewStageZoom(stage: Konva.Stage, from: View): ZoomPreview {
  const style = stage.content.style;
  let shown = { scale: 1, x: 0, y: 0 };
  // The first layer is the shapes' (see `shapesLayer`).
  const [under, ...above] = stage.getLayers().map((layer) => layer.getCanvas());
  const over = above.filter((canvas) => canvas._canvas.style.visibility !== 'hidden' && canvas._canvas.style.display !== 'none');
  const context = under.getContext()._context;
  context.save();
  context.setTransform(1, 0, 0, 1, 0, 0);
  for (const canvas of over) {
    context.drawImage(canvas._canvas, 0, 0);
    canvas._canvas.style.visibility = 'hidden';
  }
  context.restore();
  style.transformOrigin = '0 0';
  return {
    show(view) {
      shown = transformBetween(from, view);
      style.transform = `matrix(${shown.scale}, 0, 0, ${shown.scale}, ${shown.x}, ${shown.y})`;
    },
    toContainer: (p) => ({ x: shown.scale * p.x + shown.x, y: shown.scale * p.y + shown.y }),
    end() {
      shown = { scale: 1, x: 0, y: 0 };
      style.transform = '';
      style.transformOrigin = '';
      for (const canvas of over) canvas._canvas.style.visibility = '';
    },
  };
}
