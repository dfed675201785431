import { afterEach, describe, expect, it } from 'vitest';
import { getShapeDefaults, type Shape, type ShapeType } from '../../model/shapes';
import { basicsValues, moveChanges, sizeChanges, sliderStep, unitScale, wrapRotation } from './basics';
import { panelSelection } from './panelSelection';

let serial = 0;
const make = (type: ShapeType, fields: Record<string, unknown>) =>
  ({ ...getShapeDefaults(type), id: `s${++serial}`, name: type, ...fields }) as Shape;

const MM = { label: 'mm', scale: 3.779528 } as const;
const PX = { label: 'mm', scale: 1 } as const;

afterEach(() => {
  delete window.pixelsPerMm;
});

describe('unitScale', () => {
  it.each([
    ['mm', undefined, { label: 'mm', scale: 3.779528 }],
    ['in', undefined, { label: 'inch', scale: 96.0000112 }],
    ['mm', 4, { label: 'mm', scale: 4 }],
    ['in', 4, { label: 'inch', scale: 101.6 }],
  ] as const)('%s with pixelsPerMm %s', (unit, pixelsPerMm, expected) => {
    if (pixelsPerMm !== undefined) window.pixelsPerMm = pixelsPerMm;
    const { label, scale } = unitScale(unit);
    expect(label).toBe(expected.label);
    expect(scale).toBeCloseTo(expected.scale, 9);
  });
});

describe('basicsValues', () => {
  it('one rotated rectangle: X and Y from the rotated box, Width and Height its own', () => {
    const rect = make('rectangle', { x: 100, y: 50, width: 40, height: 20, rotation: 90 });
    expect(basicsValues(panelSelection([rect])!, MM)).toEqual({
      x: Math.round(((100 - 10) / 3.779528) * 100) / 100,
      y: Math.round(((50 - 20) / 3.779528) * 100) / 100,
      width: 10.58,
      height: 5.29,
      rotation: 90,
      opacity: 100,
    });
  });

  it('in inches, two decimals', () => {
    const rect = make('rectangle', { x: 48, y: 48, width: 96, height: 96 });
    expect(basicsValues(panelSelection([rect])!, unitScale('in'))).toMatchObject({ x: 0, y: 0, width: 1, height: 1 });
  });

  it('a line has no height; its box is as thick as its stroke', () => {
    const line = make('line', { x: 50, y: 20, width: 60, height: 1, strokeWidth: 4 });
    expect(basicsValues(panelSelection([line])!, PX)).toMatchObject({ x: 20, y: 18, width: 60, height: null });
  });

  it('two shapes: the box, rotation 0 and the lowest shape opacity', () => {
    const a = make('rectangle', { x: 20, y: 20, width: 20, height: 10, rotation: 45, opacity: 0.333 });
    const b = make('rectangle', { x: 70, y: 40, width: 40, height: 20 });
    const v = basicsValues(panelSelection([a, b])!, PX);
    expect(v).toMatchObject({ rotation: 0, opacity: 33, width: 80.61, height: 40.61 });
  });
});

describe('moveChanges and sizeChanges', () => {
  // Side by side: one from 10 to 30 px, one from 50 to 90 px across.
  const a = make('rectangle', { x: 20, y: 20, width: 20, height: 10 });
  const b = make('rectangle', { x: 70, y: 40, width: 40, height: 20 });
  const { bounds } = panelSelection([a, b])!;

  it('X moves both by the same distance, so the box left lands on the value', () => {
    const changes = moveChanges([a, b], bounds, 'x', String(20 / MM.scale), MM);
    expect(changes.map((c) => c.id)).toEqual([a.id, b.id]);
    expect(changes[0].props.x).toBeCloseTo(30);
    expect(changes[1].props.x).toBeCloseTo(80);
  });

  it('Y moves by the top edge', () => {
    expect(moveChanges([a, b], bounds, 'y', '0', PX).map((c) => c.props.y)).toEqual([5, 25]);
  });

  it('Width gives each its own size about its own centre', () => {
    const changes = sizeChanges([a, b], 'width', String(20 / MM.scale), MM);
    expect(changes.map((c) => c.props.width as number).map((w) => Math.round(w * 1e9) / 1e9)).toEqual([20, 20]);
    expect(changes.every((c) => !('x' in c.props))).toBe(true);
  });

  it.each([
    ['an emptied field counts as 0', '', 0],
    ['blanks around a number', ' 12.5 ', 12.5],
  ])('%s', (_case, text, value) => {
    expect(sizeChanges([a], 'height', text, PX)[0].props.height).toBe(value);
  });

  it('text that is no number writes nothing', () => {
    expect(sizeChanges([a, b], 'width', '1e', PX)).toEqual([]);
    expect(moveChanges([a, b], bounds, 'x', 'abc', PX)).toEqual([]);
  });
});

describe('wrapRotation', () => {
  it.each([
    [5 - 10, 355],
    [355 + 10, 5],
    [0, 0],
    [359, 359],
    [360, 0],
    [-360, 0],
    [725, 5],
  ])('%i gives %i', (degrees, wrapped) => {
    expect(wrapRotation(degrees)).toBe(wrapped);
  });
});

describe('sliderStep', () => {
  const opacity = { min: 0, max: 100, buttonStep: 10, clamp: true };
  const rotation = { min: 0, max: 359, buttonStep: 10, clamp: false };
  const waveOffset = { min: 0, max: 50, buttonStep: 5, clamp: true };
  const lineHeight = { min: 0.5, max: 3, buttonStep: 0.1, clamp: true };
  it.each([
    ['opacity 95 up stops at 100', 95, 1, opacity, 100],
    ['opacity 5 down stops at 0', 5, -1, opacity, 0],
    ['rotation 5 down goes past the range (wrapped by the field)', 5, -1, rotation, -5],
    ['rotation 355 up goes past the range', 355, 1, rotation, 365],
    ['an offset below the range comes up to its lower end', -50, -1, waveOffset, 0],
    ['tenths without a binary tail', 1.2, 1, lineHeight, 1.3],
  ] as const)('%s', (_case, value, direction, bounds, expected) => {
    expect(sliderStep(value, direction, bounds)).toBe(expected);
  });
});
