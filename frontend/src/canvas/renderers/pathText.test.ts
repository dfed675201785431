import { describe, expect, it } from 'vitest';
import { getShapeDefaults, type PathTextShape } from '../../model/shapes';
import { buildTextPathData, pathTextAttrs } from './pathText';

const pathText = (fields: Partial<PathTextShape> = {}): PathTextShape =>
  ({ ...getShapeDefaults('path-text'), id: 'p', name: 'p', ...fields }) as PathTextShape;

/** The points of path data as numbers. */
function points(data: string): [number, number][] {
  return data.split(/ ?[ML]/).filter(Boolean).map((p) => p.split(',').map(Number) as [number, number]);
}

const circle = (fields: Partial<PathTextShape> = {}) => pathText({ pathStyle: 'circle', ...fields });

describe('text path on a circle (100 × 100 box, font size 12: an 88 × 88 circle)', () => {
  it.each([
    ['center', [44, 88], [43.23, 87.99]],
    ['bottom-center', [44, 0], [43.23, 0.01]],
    ['left', [88, 44], [87.99, 44.77]],
    ['right', [0, 44], [0.01, 43.23]],
  ] as const)('%s starts at %j and runs on to %j', (horizontalAlign, first, second) => {
    const all = points(buildTextPathData(circle({ horizontalAlign }), 88, 88));
    expect(all).toHaveLength(361);
    expect(all[0]).toEqual(first);
    expect(all[1]).toEqual(second);
    expect(all[360]).toEqual(first);
  });

  it.each([
    ['center', Math.PI / 2],
    ['bottom-center', -Math.PI / 2],
  ] as const)('a pathOffset of 10 turns the start of %s by 10 / 44 rad clockwise', (horizontalAlign, unturned) => {
    const [x, y] = points(buildTextPathData(circle({ horizontalAlign, pathOffset: 10 }), 88, 88))[0];
    const start = unturned + 10 / 44;
    expect(x).toBeCloseTo(44 + 44 * Math.cos(start), 2);
    expect(y).toBeCloseTo(44 + 44 * Math.sin(start), 2);
  });

  it('inscribes an ellipse in a box that is not square, using the mean radius for the offset', () => {
    const all = points(buildTextPathData(circle({ horizontalAlign: 'left', pathOffset: 0 }), 100, 40));
    expect(all[0]).toEqual([100, 20]);
    expect(all[90]).toEqual([50, 40]);
    expect(all[180]).toEqual([0, 20]);
  });

  it('writes two decimals at most and never a negative zero', () => {
    const data = buildTextPathData(circle(), 88, 88);
    expect(data.startsWith('M44,88 L43.23,87.99 L')).toBe(true);
    expect(data).not.toMatch(/-0[,\s]|-0$|\.\d{3}/);
  });
});

describe('text path on a wave', () => {
  it('fills a 188 × 48 box (200 × 60, font size 12) with 3 periods over 188 points', () => {
    const all = points(buildTextPathData(pathText({ pathStyle: 'wave', pathStyleWaveCycles: 3 }), 188, 48));
    expect(all).toHaveLength(188);
    expect(all.map(([x]) => x)).toEqual(Array.from({ length: 188 }, (_, i) => i));
    expect(all[0]).toEqual([0, 24]);
    // Starting at mid-height going down, a quarter period later at the bottom.
    expect(all[1][1]).toBeGreaterThan(24);
    const ys = all.map(([, y]) => y);
    expect([Math.min(...ys), Math.max(...ys)]).toEqual([0, 48]);
  });

  it('shifts the wave left by pathOffset', () => {
    const plain = points(buildTextPathData(pathText({ pathStyle: 'wave' }), 188, 48));
    const shifted = points(buildTextPathData(pathText({ pathStyle: 'wave', pathOffset: 10 }), 188, 48));
    expect(shifted[0]).toEqual([0, plain[10][1]]);
  });

  it('draws nothing for a style of no kind', () => {
    expect(buildTextPathData(pathText({ pathStyle: 'spiral' as never }), 188, 48)).toBe('');
  });
});

describe('path text nodes', () => {
  it('insets the path by half the font size inside the box less the outline', () => {
    const attrs = pathTextAttrs(pathText({ width: 104, height: 104, strokeWidth: 4, fontSize: 12 }), 2);
    expect(attrs.group).toMatchObject({ width: 100, height: 100, offsetX: 50, offsetY: 50 });
    expect(attrs.path?.text).toMatchObject({ offsetX: -6, offsetY: -6, textBaseline: 'middle' });
    expect(points(attrs.path?.text.data ?? '')[0]).toEqual([44, 88]);
    expect(attrs.path?.guide).toMatchObject({ strokeWidth: 1, stroke: '#bbbbbb', listening: false });
  });

  it('draws the guide as a line through the very points of the text\'s path, not as path data to parse and measure', () => {
    const attrs = pathTextAttrs(pathText({ pathStyle: 'wave', width: 4000, height: 60 }), 1);
    expect(attrs.path?.guide).not.toHaveProperty('data');
    expect(attrs.path?.guide.points).toEqual(points(attrs.path?.text.data ?? '').flat());
    expect(attrs.path?.guide.points).toHaveLength(2 * 3988);
  });

  it.each([
    ['a box as small as the font', 12, true],
    ['a box smaller than the font', 11.9, false],
  ])('draws text in %s', (_, height, drawn) => {
    expect(pathTextAttrs(pathText({ width: 100, height, fontSize: 12 }), 1).path !== null).toBe(drawn);
  });

  it.each([
    ['circle', 'left', 'center'],
    ['circle', 'right', 'center'],
    ['wave', 'left', 'left'],
    ['wave', 'right', 'right'],
    ['wave', 'center', 'center'],
    ['wave', 'bottom-center', 'center'],
  ] as const)('on a %s, %s aligns the text %s', (pathStyle, horizontalAlign, align) => {
    expect(pathTextAttrs(pathText({ pathStyle, horizontalAlign }), 1).path?.text.align).toBe(align);
  });

  it('applies opacity and the text transform to the text alone', () => {
    const attrs = pathTextAttrs(pathText({ opacity: 0.5, text: 'abc', textTransform: 'uppercase', width: 80, height: 80 }), 1);
    expect(attrs.group).not.toHaveProperty('opacity');
    expect(attrs.path?.text).toMatchObject({ opacity: 0.5, text: 'ABC' });
    expect(attrs.path?.guide).not.toHaveProperty('opacity');
  });
});
