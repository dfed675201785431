// Snapping of a dragged shape to the label's edges and centre, its margin lines and the other shapes.

import type { Shape } from '../model/shapes';
import type { Size } from './fit';

const SNAP_DISTANCE = 5;
/** A shape held at a target stays there until it is this far away. */
const HOLD_DISTANCE = 10;

/** Per axis, the guide position at which the dragged shape is being held, or null. */
export interface HeldTargets {
  x: number | null;
  y: number | null;
}

export const NOT_HELD: HeldTargets = { x: null, y: null };

export interface SnapInput {
  /** The dragged shape. */
  id: string;
  /** Its node's current centre. */
  x: number;
  y: number;
  shapes: readonly Shape[];
  canvasSize: Size;
  /** Label margin in design px; 0 means no margin lines. */
  margin: number;
  held: HeldTargets;
}

export interface SnapResult {
  /** x positions of vertical guides, each once, in the order met. */
  vertical: number[];
  /** y positions of horizontal guides. */
  horizontal: number[];
  /** Snapped centre per axis, when a target is near. */
  x?: number;
  y?: number;
  held: HeldTargets;
}

/** The box snapping works with: unrotated, and a line's thickness is its stroke, not its height. */
export function snapBox(shape: Pick<Shape, 'type' | 'width' | 'height' | 'strokeWidth'>): Size {
  return { width: shape.width, height: shape.type === 'line' ? shape.strokeWidth : shape.height };
}

type Edge = 'start' | 'end' | 'centre';

/** Targets of one axis in checking order: the first of equally near targets wins. */
function axisTargets(length: number, margin: number, others: readonly { centre: number; size: number }[]) {
  const targets: [target: number, edge: Edge][] = [
    [0, 'start'],
    [length, 'end'],
    [length / 2, 'centre'],
  ];
  if (margin > 0) targets.push([margin, 'start'], [length - margin, 'end']);
  for (const { centre, size } of others) {
    const start = centre - size / 2;
    const end = centre + size / 2;
    targets.push([start, 'start'], [end, 'end'], [centre, 'centre'], [end, 'start'], [start, 'end']);
  }
  return targets;
}

function snapAxis(
  centre: number,
  size: number,
  targets: readonly [number, Edge][],
  held: number | null,
): { guides: number[]; snapped?: number; held: number | null } {
  const value: Record<Edge, number> = { start: centre - size / 2, end: centre + size / 2, centre };
  const guides: number[] = [];
  let best = Infinity;
  let snapped: number | undefined;
  for (const [target, edge] of targets) {
    const distance = Math.abs(value[edge] - target);
    const threshold = held !== null && Math.abs(held - target) <= 0.5 ? HOLD_DISTANCE : SNAP_DISTANCE;
    if (!(distance < threshold)) continue;
    if (!guides.includes(target)) guides.push(target);
    if (distance < best) {
      best = distance;
      snapped = edge === 'centre' ? target : edge === 'start' ? target + size / 2 : target - size / 2;
    }
  }
  let nextHeld: number | null = null;
  if (snapped !== undefined) {
    const s = snapped;
    nextHeld =
      guides.find((p) => Math.min(Math.abs(s - p), Math.abs(s - size / 2 - p), Math.abs(s + size / 2 - p)) < 1) ??
      null;
  }
  return { guides, snapped, held: nextHeld };
}

/** Where the dragged shape snaps to, and which guides to show. */
export function computeSnap({ id, x, y, shapes, canvasSize, margin, held }: SnapInput): SnapResult {
  const dragged = shapes.find((shape) => shape.id === id);
  if (!dragged) return { vertical: [], horizontal: [], held: NOT_HELD };
  const box = snapBox(dragged);
  const others = shapes
    .filter((shape) => shape.id !== id && shape.visible !== false)
    .map((shape) => ({ shape, box: snapBox(shape) }));
  const xAxis = snapAxis(
    x,
    box.width,
    axisTargets(canvasSize.width, margin, others.map(({ shape, box }) => ({ centre: shape.x, size: box.width }))),
    held.x,
  );
  const yAxis = snapAxis(
    y,
    box.height,
    axisTargets(canvasSize.height, margin, others.map(({ shape, box }) => ({ centre: shape.y, size: box.height }))),
    held.y,
  );
  const result: SnapResult = {
    vertical: xAxis.guides,
    horizontal: yAxis.guides,
    held: { x: xAxis.held, y: yAxis.held },
  };
  if (xAxis.snapped !== undefined) result.x = xAxis.snapped;
  if (yAxis.snapped !== undefined) result.y = yAxis.snapped;
  return result;
}
