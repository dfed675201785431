import { describe, expect, it } from 'vitest';
import { fitPointsToBox, pointsBounds, regularPolygonPoints, spanPointsOverBox } from './polygon';

const rounded = (points: number[]) => points.map((n) => Math.round(n * 1000) / 1000);

describe('points', () => {
  it('counts bounds inclusively', () => {
    expect(pointsBounds([0, 0, 40, 0, 40, 40, 0, 40])).toEqual({ left: 0, top: 0, right: 40, bottom: 40, width: 41, height: 41 });
  });

  it('puts the corners of a 40-unit square at 2 and 82 in an 82 × 82 box', () => {
    expect(fitPointsToBox([0, 0, 40, 0, 40, 40, 0, 40], 82, 82)).toEqual([2, 2, 82, 2, 82, 82, 2, 82]);
  });

  it.each([
    ['a square from edge to edge', [0, 0, 40, 0, 40, 40, 0, 40], [0, 0, 60, 0, 60, 40, 0, 40]],
    ['points on one line at its middle', [5, 0, 5, 10, 5, 20], [30, 0, 30, 20, 30, 40]],
    ['no points as none', [], []],
  ])('spans %s over a 60 × 40 box', (_name, points, spanned) => {
    expect(spanPointsOverBox(points, 60, 40)).toEqual(spanned);
  });

  it('starts a regular polygon at the top centre and goes on clockwise', () => {
    expect(rounded(regularPolygonPoints(4, 100, 100))).toEqual([100, 0, 200, 100, 100, 200, 0, 100]);
    const pentagon = regularPolygonPoints(5, 50, 30);
    expect(pentagon).toHaveLength(10);
    expect(rounded(pentagon.slice(0, 2))).toEqual([50, 0]);
    expect(pentagon[2]).toBeGreaterThan(50);
  });
});
