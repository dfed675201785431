import type { Shape } from '../model/shapes';

export interface Bounds {
  left: number;
  top: number;
  right: number;
  bottom: number;
  width: number;
  height: number;
}

/**
 * The axis-aligned box around the shapes' rotated boxes (a line counts with its stroke as thickness).
 * Call it with at least one shape.
 */
export function selectionBounds(shapes: readonly Pick<Shape, 'type' | 'x' | 'y' | 'width' | 'height' | 'strokeWidth' | 'rotation'>[]): Bounds {
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const shape of shapes) {
    const r = (shape.rotation * Math.PI) / 180;
    const thickness = shape.type === 'line' ? shape.strokeWidth : shape.height;
    const cos = Math.abs(Math.cos(r));
    const sin = Math.abs(Math.sin(r));
    const ew = shape.width * cos + thickness * sin;
    const eh = shape.width * sin + thickness * cos;
    left = Math.min(left, shape.x - ew / 2);
    right = Math.max(right, shape.x + ew / 2);
    top = Math.min(top, shape.y - eh / 2);
    bottom = Math.max(bottom, shape.y + eh / 2);
  }
  return { left, top, right, bottom, width: right - left, height: bottom - top };
}
