// Aligning the selection: one shape to the label's area inside its margin, several shapes to the box
// around them. Each shape's own rotated box comes to lie on the reference edge or centre line.

import { selectionBounds, type Bounds } from '../../canvas/selectionBounds';
import type { Shape } from '../../model/shapes';
import type { CanvasSize, ShapeChange } from '../../store/designStore';

export type Alignment = 'left' | 'center' | 'right' | 'top' | 'middle' | 'bottom';

export const ALIGNMENT_TITLES: Record<Alignment, string> = {
  left: 'Align Left',
  center: 'Align Center',
  right: 'Align Right',
  top: 'Align Top',
  middle: 'Align Middle',
  bottom: 'Align Bottom',
};

/** What the selection is aligned to; `margin` and the label size are in design px. */
export function alignmentReference(records: readonly Shape[], label: CanvasSize, margin: number): Bounds {
  if (records.length > 1) return selectionBounds(records);
  return {
    left: margin,
    top: margin,
    right: label.width - margin,
    bottom: label.height - margin,
    width: label.width - 2 * margin,
    height: label.height - 2 * margin,
  };
}

/** The new centres, one change per record, for one update. */
export function alignmentChanges(
  records: readonly Shape[],
  alignment: Alignment,
  label: CanvasSize,
  margin: number,
): ShapeChange[] {
  if (records.length === 0) return [];
  const R = alignmentReference(records, label, margin);
  return records.map((shape) => {
    const b = selectionBounds([shape]);
    const props = {
      left: { x: R.left + b.width / 2 },
      center: { x: R.left + R.width / 2 },
      right: { x: R.right - b.width / 2 },
      top: { y: R.top + b.height / 2 },
      middle: { y: R.top + R.height / 2 },
      bottom: { y: R.bottom - b.height / 2 },
    }[alignment];
    return { id: shape.id, props };
  });
}
