// Snapping of the dragged shapes to the label's edges and centre, its margin lines and the other
// shapes. Shapes dragged together snap as one box; no selected shape is a target, since the selected
// shapes move in lockstep and would always line up with each other.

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

/** A box by its centre and size, in design px. */
export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface SnapInput {
  /** The box of the dragged shapes at their nodes' current positions (`movingBox`). */
  box: Box;
  /** Shapes that are no targets: the selection. */
  exclude: ReadonlySet<string>;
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
  /** Snapped centre of the box per axis, when a target is near. */
  x?: number;
  y?: number;
  held: HeldTargets;
}

/** The box snapping works with: unrotated, and a line's thickness is its stroke, not its height. */
export function snapBox(shape: Pick<Shape, 'type' | 'width' | 'height' | 'strokeWidth'>): Size {
  return { width: shape.width, height: shape.type === 'line' ? shape.strokeWidth : shape.height };
}

/**
 * The box around the dragged shapes' snap boxes, each at its node's centre. A single shape's box is
 * its own, exactly, so that it lands exactly on a target. No shapes: no box.
 */
export function movingBox(moving: readonly { shape: Shape; x: number; y: number }[]): Box | undefined {
  if (moving.length === 0) return undefined;
  const boxes = moving.map(({ shape, x, y }) => ({ x, y, ...snapBox(shape) }));
  if (boxes.length === 1) return boxes[0];
  let left = Infinity;
  let right = -Infinity;
  let top = Infinity;
  let bottom = -Infinity;
  for (const b of boxes) {
    left = Math.min(left, b.x - b.width / 2);
    right = Math.max(right, b.x + b.width / 2);
    top = Math.min(top, b.y - b.height / 2);
    bottom = Math.max(bottom, b.y + b.height / 2);
  }
  return { x: (left + right) / 2, y: (top + bottom) / 2, width: right - left, height: bottom - top };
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

/** Where the dragged box snaps to, and which guides to show. */
export function computeSnap({ box, exclude, shapes, canvasSize, margin, held }: SnapInput): SnapResult {
  const others = shapes
    .filter((shape) => !exclude.has(shape.id) && shape.visible !== false)
    .map((shape) => ({ shape, box: snapBox(shape) }));
  const xAxis = snapAxis(
    box.x,
    box.width,
    axisTargets(canvasSize.width, margin, others.map(({ shape, box }) => ({ centre: shape.x, size: box.width }))),
    held.x,
  );
  const yAxis = snapAxis(
    box.y,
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
