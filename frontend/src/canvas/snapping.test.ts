import { describe, expect, it } from 'vitest';
import { getShapeDefaults, type Shape } from '../model/shapes';
import { computeSnap, movingBox, NOT_HELD, type HeldTargets } from './snapping';

// A 60 × 30 mm label in design px.
const canvasSize = { width: 226.77168, height: 113.38584 };

function rect(id: string, fields: Partial<Shape> = {}): Shape {
  return { ...getShapeDefaults('rectangle'), id, name: id, ...fields } as Shape;
}

/** A 20 × 10 box dragged with its centre at (x, 30): far from every horizontal target. */
function snapX(x: number, { shapes = [] as Shape[], margin = 0, held = NOT_HELD as HeldTargets, dragged = {} } = {}) {
  const a = rect('a', { width: 20, height: 10, ...dragged });
  const box = movingBox([{ shape: a, x, y: 30 }])!;
  return computeSnap({ box, exclude: new Set(['a']), shapes: [a, ...shapes], canvasSize, margin, held });
}

describe('computeSnap', () => {
  it('snaps a left edge 3.5 px from the label edge onto it and shows the guide', () => {
    const result = snapX(13.5);
    expect(result).toMatchObject({ x: 10, vertical: [0], horizontal: [], held: { x: 0, y: null } });
    expect(result.y).toBeUndefined();
  });

  it.each([
    // [left edge, held at 0 from before, snapped centre]
    [9, true, 10],
    [10.4, true, undefined],
    [9, false, undefined],
    [4.9, false, 10],
  ])('left edge at %s, held %s: snapped centre %s', (left, wasHeld, expected) => {
    const result = snapX(left + 10, { held: wasHeld ? { x: 0, y: null } : NOT_HELD });
    expect(result.x).toBe(expected);
    if (expected === undefined) expect(result.held.x).toBeNull();
  });

  it('snaps the centre to the label centre', () => {
    expect(snapX(115).x).toBe(canvasSize.width / 2);
  });

  it.each([
    [10, 20, [10]],
    [0, undefined, []],
  ])('margin %s: a left edge 2 px inside where a margin line would be snaps to %s', (margin, expected, guides) => {
    const result = snapX(22, { margin });
    expect(result.x).toBe(expected);
    expect(result.vertical).toEqual(guides);
  });

  it('ignores hidden shapes', () => {
    const other = rect('b', { x: 60, y: 80, width: 20, height: 20 });
    // The dragged box's left edge at 51.5 is 1.5 px from the other's left edge at 50.
    expect(snapX(61.5, { shapes: [other] }).x).toBe(60);
    expect(snapX(61.5, { shapes: [{ ...other, visible: false }] }).x).toBeUndefined();
  });

  it('takes rotated shapes by their unrotated boxes', () => {
    const other = rect('b', { x: 60, y: 80, width: 20, height: 60, rotation: 90 });
    expect(snapX(61.5, { shapes: [other], dragged: { rotation: 45 } }).x).toBe(60);
  });

  it('lets the first of equally near targets win and shows both', () => {
    // Left edge at 2: the label edge 0 and the other's right edge 4 are both 2 px away.
    const other = rect('b', { x: -6, y: 80, width: 20, height: 20 });
    const result = snapX(12, { shapes: [other] });
    expect(result.x).toBe(10);
    expect(result.vertical).toEqual([0, 4]);
  });

  it('keeps every guide once, in the order met', () => {
    // A twin of the dragged box lines up on its left edge, centre and right edge.
    const twin = rect('b', { x: 12, y: 80, width: 20, height: 10 });
    const result = snapX(12, { shapes: [twin] });
    expect(result.vertical).toEqual([0, 2, 22, 12]);
    expect(result.x).toBe(12);
  });

  it('measures a line by its length and stroke, not its nominal height', () => {
    const line = { ...getShapeDefaults('line'), id: 'l', name: 'l', width: 40, height: 50, strokeWidth: 2 } as Shape;
    const box = movingBox([{ shape: line, x: 100, y: 3 }])!;
    const result = computeSnap({ box, exclude: new Set(['l']), shapes: [line], canvasSize, margin: 0, held: NOT_HELD });
    expect(result.y).toBe(1);
    expect(result.horizontal).toEqual([0]);
  });

  it('has no box without dragged shapes', () => {
    expect(movingBox([])).toBeUndefined();
  });
});

describe('snapping several shapes', () => {
  // Two selected boxes side by side: together they span x 40 to 100 and y 20 to 50.
  const a = rect('a', { x: 50, y: 30, width: 20, height: 20 });
  const b = rect('b', { x: 85, y: 40, width: 30, height: 20 });
  const group = (dx: number, dy = 0) => movingBox([{ shape: a, x: a.x + dx, y: a.y + dy }, { shape: b, x: b.x + dx, y: b.y + dy }])!;
  const snap = (dx: number, { dy = 0, shapes = [a, b], exclude = ['a', 'b'] } = {}) =>
    computeSnap({ box: group(dx, dy), exclude: new Set(exclude), shapes, canvasSize, margin: 0, held: NOT_HELD });

  it('snaps the box around them, not the first one', () => {
    expect(group(0)).toEqual({ x: 70, y: 35, width: 60, height: 30 });
    // The group's left edge 3 px from the label edge: b's own edges are far from every target.
    expect(snap(-37)).toMatchObject({ x: 30, vertical: [0] });
    // Its right edge at 223.77, 3 px from the label's right edge.
    expect(snap(123.77).x).toBeCloseTo(canvasSize.width - 30);
  });

  it('never takes a selected shape as a target, so no guide sits on one', () => {
    // Moved by 1 px, the group's right edge is 1 px from where b's was and its bottom where b's is.
    expect(snap(1)).toMatchObject({ vertical: [], horizontal: [] });
    expect(snap(1, { exclude: ['a'] })).toMatchObject({ vertical: [100], horizontal: [50] });
  });

  it('snaps to the shapes outside the selection', () => {
    const c = rect('c', { x: 150, y: 90, width: 20, height: 20 });
    // The group's right edge at 138, 2 px from c's left edge at 140.
    expect(snap(38, { shapes: [a, b, c] })).toMatchObject({ x: 110, vertical: [140] });
  });
});
