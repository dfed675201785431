// The "Basics" numbers: the selection's position and size in the ruler's unit, rotation and opacity,
// and the changes that entering a value makes. Shape fields stay in design px; only these convert.

import type { Bounds } from '../../canvas/selectionBounds';
import { getLabelSize, type RulerUnit } from '../../model/labelSettings';
import { toShapeNumber, type Shape } from '../../model/shapes';
import type { ShapeChange } from '../../store/designStore';
import type { PanelSelection } from './panelSelection';

export interface UnitScale {
  /** As the field labels show it. */
  label: 'mm' | 'inch';
  /** Design px per unit. */
  scale: number;
}

export function unitScale(unit: RulerUnit): UnitScale {
  return { label: unit === 'mm' ? 'mm' : 'inch', scale: getLabelSize(unit).scale };
}

export const roundTo = (value: number, decimals: number) => {
  const f = 10 ** decimals;
  return Math.round(value * f) / f;
};

export interface BasicsValues {
  /** Left and top edges of the selection box, in the unit. */
  x: number;
  y: number;
  width: number;
  /** Null when a line alone has no height to edit. */
  height: number | null;
  /** Whole degrees. */
  rotation: number;
  /** Whole percent. */
  opacity: number;
}

export function basicsValues({ representative: r, bounds, kind }: PanelSelection, { scale }: UnitScale): BasicsValues {
  return {
    x: roundTo(bounds.left / scale, 2),
    y: roundTo(bounds.top / scale, 2),
    width: roundTo(r.width / scale, 2),
    height: kind === 'line' ? null : roundTo(r.height / scale, 2),
    rotation: Math.round(r.rotation),
    opacity: Math.round(r.opacity * 100),
  };
}

/** A typed field as a number: an emptied field is 0; text that is no number gives null (nothing written). */
function entered(text: string): number | null {
  return toShapeNumber(text) ?? null;
}

/**
 * Moves every record by the same distance so that the selection box's left (x) or top (y) edge lands
 * on the entered value.
 */
export function moveChanges(
  records: readonly Shape[],
  bounds: Bounds,
  axis: 'x' | 'y',
  text: string,
  { scale }: UnitScale,
): ShapeChange[] {
  const value = entered(text);
  if (value === null) return [];
  const d = value * scale - (axis === 'x' ? bounds.left : bounds.top);
  return records.map((shape) => ({ id: shape.id, props: { [axis]: shape[axis] + d } }));
}

/** Every record gets the entered size, each about its own centre; the group is not scaled. */
export function sizeChanges(
  records: readonly Shape[],
  field: 'width' | 'height',
  text: string,
  { scale }: UnitScale,
): ShapeChange[] {
  const value = entered(text);
  if (value === null) return [];
  return records.map((shape) => ({ id: shape.id, props: { [field]: value * scale } }));
}

/** Degrees into 0 to 359: the rotation buttons step past either end (5 − 10 gives 355). */
export function wrapRotation(degrees: number): number {
  return ((degrees % 360) + 360) % 360;
}

export interface SliderBounds {
  min: number;
  max: number;
  buttonStep: number;
  /** False lets the buttons step past the range (the rotation wraps instead). */
  clamp: boolean;
}

/** The number a slider's decrease (−1) or increase (+1) button writes, from the shown value. */
export function sliderStep(value: number, direction: 1 | -1, { min, max, buttonStep, clamp }: SliderBounds): number {
  // Tenths added in binary floating point leave tails (1.2 + 0.1); the stored value should not carry them.
  const next = roundTo(value + direction * buttonStep, 10);
  if (!clamp) return next;
  return direction < 0 ? Math.max(min, next) : Math.min(max, next);
}
