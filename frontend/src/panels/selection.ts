// The selection as the panel and the quick toolbar see it: a hook giving the selected records in
// z-order (store/selectedShapes) that draws its view again whenever one of them changes in place
// (updates write into the live records, so the shapes list stays the same object), and their writes.

import { useStore } from 'zustand';
import { canvasGesture } from '../canvas/regionRedraw';
import type { Shape, ShapeProps } from '../model/shapes';
import { useDesignStore, type DesignState } from '../store/designStore';
import { selectedInZOrder } from '../store/selectedShapes';

/** At least one record, and all of the first one's kind. */
export function isSameKind(records: readonly Shape[]): boolean {
  return records.length > 0 && records.every((record) => record.type === records[0].type);
}

/**
 * Changes with every in-place change of a selected record, with every change of the selection, and
 * when a layer move reorders the selected records (the list stays the same object then too).
 */
function selectionRevision(state: DesignState): string {
  return selectedInZOrder(state)
    .map((shape) => `${shape.id}:${state.revisionOf(shape)}`)
    .join(',');
}

const duringGesture = () => 'gesture';

/**
 * The selected records in z-order, followed through in-place changes; while a gesture runs on the
 * canvas, at its pace (`canvasGesture`) and once more at its end.
 */
export function useSelectedRecords(): Shape[] {
  const shapes = useDesignStore((s) => s.shapes);
  const selectedShapes = useDesignStore((s) => s.selectedShapes);
  const gesture = useStore(canvasGesture, (s) => (s.running ? s.step : -1));
  useDesignStore(gesture < 0 ? selectionRevision : duringGesture);
  return selectedInZOrder({ shapes, selectedShapes });
}

/** One update, with history, giving every selected shape the fields that `fieldsOf` gives for it. */
export function writeEachSelected(fieldsOf: (shape: Shape) => ShapeProps | null): void {
  const state = useDesignStore.getState();
  const changes = selectedInZOrder(state).flatMap((shape) => {
    const props = fieldsOf(shape);
    return props ? [{ id: shape.id, props }] : [];
  });
  if (changes.length > 0) state.updateShapes(changes);
}

/** One update, with history, giving every selected shape the same fields. */
export function writeSelected(fields: ShapeProps): void {
  writeEachSelected(() => ({ ...fields }));
}
