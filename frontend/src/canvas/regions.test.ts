import { describe, expect, it } from 'vitest';
import { joinRegions, pixelRegion, type Rect } from './regions';

const rect = (x: number, y: number, width: number, height: number): Rect => ({ x, y, width, height });
const canvas = { width: 100, height: 50 };

describe('pixelRegion', () => {
  it.each([
    ['whole pixels stay', rect(10, 10, 5, 5), 1, rect(10, 10, 5, 5)],
    ['fractions widen outwards', rect(10.4, 9.6, 5.2, 0.8), 1, rect(10, 9, 6, 2)],
    ['cut to the canvas', rect(-5, 40, 20, 30), 1, rect(0, 40, 15, 10)],
    ['device pixels at a ratio of 2', rect(10.3, 10.3, 1, 1), 2, rect(10, 10, 1.5, 1.5)],
    ['off the canvas is nothing', rect(120, 10, 5, 5), 1, null],
    ['empty is nothing', rect(10, 10, 0, 5), 1, null],
    ['not finite is the whole canvas', rect(Number.NaN, 0, 5, 5), 1, rect(0, 0, 100, 50)],
  ])('%s', (_, given, ratio, expected) => {
    expect(pixelRegion(given, ratio, canvas)).toEqual(expected);
  });
});

describe('joinRegions', () => {
  it('joins a moving box with where it was', () => {
    expect(joinRegions([rect(10, 10, 20, 10), rect(14, 12, 20, 10)])).toEqual([rect(10, 10, 24, 12)]);
  });

  it('keeps apart what does not meet, and a long line from the box it crosses', () => {
    const guide = rect(0, 14, 100, 2);
    const box = rect(40, 5, 10, 20);
    const far = rect(80, 40, 5, 5);
    expect(joinRegions([guide, box, far])).toEqual([guide, box, far]);
  });

  it('joins again when a joined box comes to meet another', () => {
    expect(joinRegions([rect(0, 0, 10, 10), rect(20, 0, 10, 10), rect(8, 0, 14, 10)])).toEqual([rect(0, 0, 30, 10)]);
  });
});
