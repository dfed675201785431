// The selection in layer order (the shape list is the drawing order, lowest first), as the layer moves
// need it, and which selected shapes a one-step move can really move.

import type { Shape } from '../model/shapes';
import { selectedInZOrder } from '../store/selectedShapes';

export type LayerOrder = 'bottom-first' | 'top-first';

/** The selected ids by their place in the shape list: bottom-most first, or top-most first. */
export function selectionInLayerOrder(
  shapes: readonly Shape[],
  selected: readonly string[],
  order: LayerOrder,
): string[] {
  const ids = selectedInZOrder({ shapes, selectedShapes: selected }).map((shape) => shape.id);
  return order === 'bottom-first' ? ids : ids.reverse();
}

/**
 * The selected ids a one-step move towards `end` should be given, in the order the store wants them
 * (the leading edge first). Selected shapes already stacked against that end cannot move, and are left
 * out: given to the store, the shape next to such a block would swap with it and turn the block's order
 * round, although nothing of it moved forward.
 */
export function movableByOneStep(shapes: readonly Shape[], selected: readonly string[], end: 'top' | 'bottom'): string[] {
  const chosen = new Set(selected);
  const step = end === 'top' ? -1 : 1;
  let edge = end === 'top' ? shapes.length - 1 : 0;
  while (edge >= 0 && edge < shapes.length && chosen.has(shapes[edge].id)) edge += step;
  const free = end === 'top' ? shapes.slice(0, Math.max(edge + 1, 0)) : shapes.slice(edge);
  return selectionInLayerOrder(free, selected, end === 'top' ? 'top-first' : 'bottom-first');
}
