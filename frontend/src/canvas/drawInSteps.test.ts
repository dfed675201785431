import { describe, expect, it } from 'vitest';
import type { Shape } from '../model/shapes';
import { nodeCost, shapesForStep, STEP_COST } from './drawInSteps';

const shapes = (type: string, count: number, fields: Record<string, unknown> = {}) =>
  Array.from({ length: count }, (_, i) => ({ id: `${type}${i}`, type, ...fields }) as unknown as Shape);
const ids = (list: readonly Shape[]) => list.map((shape) => shape.id);

describe('drawing a design in steps', () => {
  it('draws a design of ordinary size at once, as the very list it was given', () => {
    const design = [...shapes('rectangle', 100), ...shapes('text', 50), ...shapes('barcode', 10), ...shapes('qrcode', 5)];
    expect(shapesForStep(design, new Set(), STEP_COST)).toBe(design);
  });

  it('takes the new shapes of a large design in z-order while their cost fits the step', () => {
    const design = shapes('barcode', 1000);
    const first = shapesForStep(design, new Set(), STEP_COST);
    expect(ids(first)).toEqual(ids(design.slice(0, first.length)));
    expect(first.length * nodeCost(design[0])).toBeLessThanOrEqual(STEP_COST);
    expect((first.length + 1) * nodeCost(design[0])).toBeGreaterThan(STEP_COST);
  });

  it('keeps the shapes already drawn wherever they stand, and adds the next new ones after them', () => {
    // Shapes drawn so far at both ends (an undo put 1000 new ones between them).
    const design = [...shapes('rectangle', 2), ...shapes('qrcode', 1000), ...shapes('circle', 2)];
    const drawn = new Set(['rectangle0', 'rectangle1', 'circle0', 'circle1']);
    const step = shapesForStep(design, drawn, STEP_COST);
    expect(ids(step.slice(0, 2))).toEqual(['rectangle0', 'rectangle1']);
    expect(ids(step.slice(-2))).toEqual(['circle0', 'circle1']);
    expect(ids(step.slice(2, -2))).toEqual(ids(design.slice(2, step.length - 2)));
    expect(step.length).toBeLessThan(design.length);
  });

  it('takes at least one new shape a step, however costly', () => {
    const design = shapes('barcode', 3, { text: 'x'.repeat(1000) });
    expect(nodeCost(design[0])).toBeGreaterThan(STEP_COST);
    expect(ids(shapesForStep(design, new Set(), STEP_COST))).toEqual(['barcode0']);
    expect(ids(shapesForStep(design, new Set(['barcode0']), STEP_COST))).toEqual(['barcode0', 'barcode1']);
  });

  it('weighs a shape by its kind, its text and its outline', () => {
    const [rectangle] = shapes('rectangle', 1);
    const [short, long] = [shapes('text', 1, { text: 'ab' })[0], shapes('text', 1, { text: 'x'.repeat(20_000) })[0]];
    const [pathText] = shapes('path-text', 1);
    expect(nodeCost(rectangle)).toBeLessThan(nodeCost(short));
    expect(nodeCost(short)).toBeLessThan(nodeCost(pathText));
    expect(nodeCost(long)).toBeGreaterThan(100 * nodeCost(short));
    expect(nodeCost(shapes('text', 1, { text: 12345 })[0])).toBe(nodeCost(shapes('text', 1)[0]));
    expect(nodeCost(shapes('geometry', 1, { points: new Array(20_000).fill(1) })[0])).toBeGreaterThan(STEP_COST);
  });
});
