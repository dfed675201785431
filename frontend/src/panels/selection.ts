// The selection as the panel and the quick toolbar see it: a hook giving the selected records in
// z-order (store/selectedShapes) that draws its view again whenever one of them changes in place
// (updates write into the live records, so the shapes list stays the same object), and their writes.

import { useStore } from 'zustand';
import { canvasGesture } from '../canvas/regionRedraw';
import type { Shape, ShapeProps } from '../model/shapes';
import { useDesignStore, type DesignState, type ShapeChange } from '../store/designStore';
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

/**
 * One update, with history, of the changes; false when the store refused it (a value past a bound,
 * told in an alert), so that a field can show what the design holds again.
 */
export function writeChanges(changes: readonly ShapeChange[]): boolean {
  if (changes.length === 0) return true;
  const state = useDesignStore.getState();
  state.updateShapes([...changes]);
  // A refused update publishes nothing.
  return useDesignStore.getState().revision !== state.revision;
}

/** One update, with history, giving every selected shape the fields that `fieldsOf` gives for it; false when refused. */
export function writeEachSelected(fieldsOf: (shape: Shape) => ShapeProps | null): boolean {
  return writeChanges(
    selectedInZOrder(useDesignStore.getState()).flatMap((shape) => {
      const props = fieldsOf(shape);
      return props ? [{ id: shape.id, props }] : [];
    }),
  );
}

/** One update, with history, giving every selected shape the same fields; false when refused. */
export function writeSelected(fields: ShapeProps): boolean {
  return writeEachSelected(() => ({ ...fields }));
}
