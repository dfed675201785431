// The selected records, and the part of them that the pointer moves. A locked shape never moves under
// the mouse: a drag or a transform of a selection carries only its unlocked shapes (the arrow keys
// still move every selected shape).

import type { Shape } from '../model/shapes';
import type { DesignState } from '../store/designStore';

type Selection = Pick<DesignState, 'shapes' | 'selectedShapes'>;

/** The selected records in the order they were selected; ids that name no shape are left out. */
export function selectedRecords({ shapes, selectedShapes }: Selection): Shape[] {
  if (selectedShapes.length === 0) return [];
  const wanted = new Set(selectedShapes);
  const found = new Map<string, Shape>();
  for (const shape of shapes) if (wanted.has(shape.id)) found.set(shape.id, shape);
  return selectedShapes.flatMap((id) => found.get(id) ?? []);
}

/** The selected records that a drag or a transform moves. */
export function movableRecords(state: Selection): Shape[] {
  return selectedRecords(state).filter((shape) => !shape.locked);
}
