// What the layers list does to the design: rows in reverse z-order (the top-most shape first), and the
// row actions, each one store call that records history. A row acts on its own shape, not on the
// selection, so these are not the selection actions of the editor's action table.

import { showConfirmDialog } from '../../dialogs/frame/alerts';
import type { Shape } from '../../model/shapes';
import { useDesignStore } from '../../store/designStore';
import { useEditorUiStore } from '../../store/editorUiStore';

/** Row i shows the record at n − 1 − i: the first row is the top-most shape. */
export function layerRows(shapes: readonly Shape[]): Shape[] {
  return [...shapes].reverse();
}

/** The drag positions, held by the properties panel so that they outlive a switch of its views. */
export interface LayerDrag {
  /** Row index being dragged. */
  from: number | null;
  /** Row index last dragged over, the dragged row included. */
  over: number | null;
}

export const noLayerDrag = (): LayerDrag => ({ from: null, over: null });

/** A click on the row: its shape becomes the only selected one, unless it is selected already. */
export function selectLayer(id: string): void {
  useEditorUiStore.getState().setSelectionSource('layers');
  useDesignStore.getState().selectShape(id);
}

/** The dragged shape ends as the only selected shape, even out of a selection of several. */
export function startLayerDrag(drag: LayerDrag, id: string, row: number): void {
  const design = useDesignStore.getState();
  if (design.selectedShapes.includes(id)) design.clearSelection();
  selectLayer(id);
  drag.from = row;
  drag.over = null;
}

export function dragOverLayer(drag: LayerDrag, row: number): void {
  drag.over = row;
}

/**
 * Wherever the drag ends (released outside the list or cancelled too): the dragged shape takes the
 * stacking place of the row last passed over. Both positions are unset afterwards.
 */
export function endLayerDrag(drag: LayerDrag, id: string): void {
  const { from, over } = drag;
  drag.from = null;
  drag.over = null;
  if (from === null || over === null || from === over) return;
  const design = useDesignStore.getState();
  // The shape may have gone meanwhile (an undo during the drag): nothing to move then.
  if (!design.shapes.some((shape) => shape.id === id)) return;
  design.moveShapesToLayer([id], design.shapes.length - 1 - over);
}

export function toggleLayerVisible(id: string): void {
  useDesignStore.getState().toggleShapesVisibility([id]);
}

/** An ordinary update of `locked`, so that undo names it as such. */
export function toggleLayerLocked(shape: Pick<Shape, 'id' | 'locked'>): void {
  useDesignStore.getState().updateShapes([{ id: shape.id, props: { locked: !shape.locked } }]);
}

/**
 * Writes the trimmed text as the name; an empty text writes nothing, and neither does a text that trims to
 * the name already stored, so a blank typed at either end leaves no empty undo step.
 */
export function renameLayer(shape: Pick<Shape, 'id' | 'name'>, text: string): void {
  const name = text.trim();
  if (name === '' || name === shape.name) return;
  useDesignStore.getState().updateShapes([{ id: shape.id, props: { name } }]);
}

/** Deletes the shape once the user confirms; any other answer keeps it. */
export async function deleteLayer(shape: Pick<Shape, 'id' | 'name'>, confirm: typeof showConfirmDialog = showConfirmDialog): Promise<void> {
  const confirmed = await confirm(
    'Delete Layer',
    `Are you sure you want to delete "${shape.name}"? This action cannot be undone.`,
  );
  if (confirmed) useDesignStore.getState().deleteShapes([shape.id]);
}
