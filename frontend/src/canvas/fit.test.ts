import { describe, expect, it } from 'vitest';
import { fitLabelToArea, wheelZoom, zoomAboutPoint } from './fit';

const MM = 3.779528;

describe('fitLabelToArea', () => {
  it('fits a 60 × 30 mm label into 900 × 700 at 2.5 and centres it', () => {
    const fit = fitLabelToArea({ width: 900, height: 700 }, { width: 60 * MM, height: 30 * MM });
    expect(fit.zoom).toBe(2.5);
    expect(fit.x).toBeCloseTo(166.54, 2);
    expect(fit.y).toBeCloseTo(208.27, 2);
  });

  it.each([
    // [case, area, label, zoom]
    ['the editor area of a 1200 × 800 window', [856, 744], [60 * MM, 30 * MM], 2.25],
    ['a fit that rounds to 0 shows the label at 1, not 0.5', [100, 100], [1000, 1000], 1],
    ['a fit of 0.3 rounds to 0.25 and is clamped to 0.5', [100, 100], [200, 200], 0.5],
    ['a fit of 25 is clamped to 20', [1000, 1000], [24, 24], 20],
    ['a half step rounds upwards (2.375 → 2.5)', [475, 475], [120, 120], 2.5],
    ['an area of size 0 counts as 1', [0, 0], [10, 10], 1],
  ])('%s', (_name, [aw, ah], [lw, lh], zoom) => {
    expect(fitLabelToArea({ width: aw, height: ah }, { width: lw, height: lh }).zoom).toBe(zoom);
  });

  it('never gives a position that is not a number', () => {
    const fit = fitLabelToArea({ width: NaN, height: Infinity }, { width: NaN, height: 10 });
    expect(Number.isFinite(fit.x) && Number.isFinite(fit.y) && Number.isFinite(fit.zoom)).toBe(true);
  });
});

describe('wheelZoom', () => {
  it.each([
    [2, -1, 2.25],
    [2, -5000, 2.25],
    [2, 3, 1.75],
    [2, 0, 2],
    [20, -100, 20],
    [0.5, 100, 0.5],
    [19.9, -100, 20],
  ])('zoom %s with deltaY %s gives %s', (zoom, deltaY, expected) => {
    expect(wheelZoom(zoom, deltaY)).toBe(expected);
  });
});

describe('zoomAboutPoint', () => {
  it('keeps the design point under the pointer in place', () => {
    const position = { x: 100, y: 50 };
    const pointer = { x: 300, y: 250 };
    const next = zoomAboutPoint(position, pointer, 2, 2.25);
    const designBefore = { x: (pointer.x - position.x) / 2, y: (pointer.y - position.y) / 2 };
    expect(next.x + designBefore.x * 2.25).toBeCloseTo(pointer.x);
    expect(next.y + designBefore.y * 2.25).toBeCloseTo(pointer.y);
  });
});
