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

/** One axis of the snap: the targets are met one by one as `meet` is called, in checking order. */
class AxisSnap {
  readonly guides: number[] = [];
  private best = Infinity;
  snapped: number | undefined;

  constructor(
    private readonly centre: number,
    private readonly size: number,
    private readonly held: number | null,
  ) {}

  /** The first of equally near targets wins. */
  meet(target: number, edge: Edge) {
    const { centre, size } = this;
    const value = edge === 'centre' ? centre : edge === 'start' ? centre - size / 2 : centre + size / 2;
    const distance = Math.abs(value - target);
    const threshold = this.held !== null && Math.abs(this.held - target) <= 0.5 ? HOLD_DISTANCE : SNAP_DISTANCE;
    if (!(distance < threshold)) return;
    if (!this.guides.includes(target)) this.guides.push(target);
    if (distance < this.best) {
      this.best = distance;
      this.snapped = edge === 'centre' ? target : edge === 'start' ? target + size / 2 : target - size / 2;
    }
  }

  /** The label's edges and centre, then its margin lines. */
  meetLabel(length: number, margin: number) {
    this.meet(0, 'start');
    this.meet(length, 'end');
    this.meet(length / 2, 'centre');
    if (margin > 0) {
      this.meet(margin, 'start');
      this.meet(length - margin, 'end');
    }
  }

  /** A shape's edges and centre; its edges also meet the box's other edges, so boxes line up end to end. */
  meetShape(shapeCentre: number, shapeSize: number) {
    const start = shapeCentre - shapeSize / 2;
    const end = shapeCentre + shapeSize / 2;
    this.meet(start, 'start');
    this.meet(end, 'end');
    this.meet(shapeCentre, 'centre');
    this.meet(end, 'start');
    this.meet(start, 'end');
  }

  /** Where a snapped box is held: the guide its snapped edge or centre lies on. */
  nextHeld(): number | null {
    const s = this.snapped;
    if (s === undefined) return null;
    const size = this.size;
    return this.guides.find((p) => Math.min(Math.abs(s - p), Math.abs(s - size / 2 - p), Math.abs(s + size / 2 - p)) < 1) ?? null;
  }
}

/**
 * Where the dragged box snaps to, and which guides to show. One pass over the shapes that makes
 * nothing per shape: it runs every frame of a drag over the whole design.
 */
export function computeSnap({ box, exclude, shapes, canvasSize, margin, held }: SnapInput): SnapResult {
  const xAxis = new AxisSnap(box.x, box.width, held.x);
  const yAxis = new AxisSnap(box.y, box.height, held.y);
  xAxis.meetLabel(canvasSize.width, margin);
  yAxis.meetLabel(canvasSize.height, margin);
  for (const shape of shapes) {
    if (exclude.has(shape.id) || shape.visible === false) continue;
    xAxis.meetShape(shape.x, shape.width);
  }
  for (const shape of shapes) {
    if (exclude.has(shape.id) || shape.visible === false) continue;
    yAxis.meetShape(shape.y, shape.type === 'line' ? shape.strokeWidth : shape.height);
  }
  const result: SnapResult = {
    vertical: xAxis.guides,
    horizontal: yAxis.guides,
    held: { x: xAxis.nextHeld(), y: yAxis.nextHeld() },
  };
  if (xAxis.snapped !== undefined) result.x = xAxis.snapped;
  if (yAxis.snapped !== undefined) result.y = yAxis.snapped;
  return result;
}
