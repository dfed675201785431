// The selected shapes as records, read from the design store's state: in z-order (the shape list's
// order, lowest first) or in the order they were picked, all of them or only those the pointer moves.
// A locked shape never moves under the mouse: a drag or a transform carries only the unlocked ones
// (the arrow keys still move every selected shape). Ids that name no shape are left out.

import type { Shape } from '../model/shapes';

/** The part of the design state the selection is read from. */
export interface Selection {
  shapes: readonly Shape[];
  selectedShapes: readonly string[];
}

/** The selected records in z-order, whatever the order of selection. */
export function selectedInZOrder({ shapes, selectedShapes }: Selection): Shape[] {
  if (selectedShapes.length === 0) return [];
  const wanted = new Set(selectedShapes);
  return shapes.filter((shape) => wanted.has(shape.id));
}

/** The selected records in the order they were selected. */
export function selectedInPickOrder({ shapes, selectedShapes }: Selection): Shape[] {
  if (selectedShapes.length === 0) return [];
  const found = new Map(selectedInZOrder({ shapes, selectedShapes }).map((shape) => [shape.id, shape]));
  return selectedShapes.flatMap((id) => found.get(id) ?? []);
}

const movable = (shape: Shape) => !shape.locked;

/** The selected records a drag or a transform moves, in z-order. */
export function movableInZOrder(state: Selection): Shape[] {
  return selectedInZOrder(state).filter(movable);
}

/** The selected records a drag or a transform moves, in the order they were selected. */
export function movableInPickOrder(state: Selection): Shape[] {
  return selectedInPickOrder(state).filter(movable);
}
