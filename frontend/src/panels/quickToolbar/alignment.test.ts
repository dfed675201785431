import { describe, expect, it } from 'vitest';
import { getShapeDefaults, type Shape, type ShapeType } from '../../model/shapes';
import { alignmentChanges, type Alignment } from './alignment';

let serial = 0;
const make = (type: ShapeType, fields: Record<string, unknown>) =>
  ({ ...getShapeDefaults(type), id: `s${++serial}`, name: type, ...fields }) as Shape;

const LABEL = { width: 226.77168, height: 113.38584 };
const MARGIN = 2 * 3.779528;

describe('one shape aligns to the label inside its margin', () => {
  const rect = make('rectangle', { x: 100, y: 60, width: 40, height: 20 });
  it.each<[Alignment, 'x' | 'y', number]>([
    ['left', 'x', MARGIN + 20],
    ['center', 'x', LABEL.width / 2],
    ['right', 'x', LABEL.width - MARGIN - 20],
    ['top', 'y', MARGIN + 10],
    ['middle', 'y', LABEL.height / 2],
    ['bottom', 'y', LABEL.height - MARGIN - 10],
  ])('%s', (alignment, field, value) => {
    const [change] = alignmentChanges([rect], alignment, LABEL, MARGIN);
    expect(Object.keys(change.props)).toEqual([field]);
    expect(change.props[field]).toBeCloseTo(value, 9);
  });

  it('"Align Left" with a 2 mm margin puts a 40 px wide rectangle at 27.56 px', () => {
    expect(alignmentChanges([rect], 'left', LABEL, MARGIN)[0].props.x).toBeCloseTo(27.56, 2);
  });

  it('without a margin, to the label edges', () => {
    expect(alignmentChanges([rect], 'right', LABEL, 0)[0].props.x).toBeCloseTo(LABEL.width - 20, 9);
  });

  it('a rotated shape brings its rotated box to the edge', () => {
    const turned = make('rectangle', { x: 100, y: 60, width: 40, height: 20, rotation: 90 });
    expect(alignmentChanges([turned], 'left', LABEL, 0)[0].props.x).toBeCloseTo(10, 9);
  });

  it('a line counts its stroke as its thickness', () => {
    const line = make('line', { x: 100, y: 60, width: 40, height: 1, strokeWidth: 6 });
    expect(alignmentChanges([line], 'top', LABEL, 0)[0].props.y).toBeCloseTo(3, 9);
  });
});

describe('several shapes align to the box around them', () => {
  // One from 10 to 30 px across, one from 50 to 90 px.
  const a = make('rectangle', { x: 20, y: 20, width: 20, height: 10 });
  const b = make('circle', { x: 70, y: 40, width: 40, height: 20 });
  it.each<[Alignment, number[]]>([
    ['left', [20, 30]],
    ['center', [50, 50]],
    ['right', [80, 70]],
    ['top', [20, 25]],
    ['middle', [32.5, 32.5]],
    ['bottom', [45, 40]],
  ])('%s', (alignment, values) => {
    const changes = alignmentChanges([a, b], alignment, LABEL, MARGIN);
    expect(changes.map((c) => c.id)).toEqual([a.id, b.id]);
    expect(changes.map((c) => Object.values(c.props)[0])).toEqual(values);
  });

  it('an empty selection changes nothing', () => {
    expect(alignmentChanges([], 'left', LABEL, MARGIN)).toEqual([]);
  });
});
