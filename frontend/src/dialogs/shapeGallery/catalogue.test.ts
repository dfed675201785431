import { describe, expect, it } from 'vitest';
import { clearTestLabelAfterEach, setTestLabel } from '../../model/testLabel';
import { GALLERY_SECTIONS, previewPath, starPoints, tileShape, wavyCirclePoints, type GalleryTile } from './catalogue';

const setLabel = setTestLabel;
clearTestLabelAfterEach();

function tile(label: string): GalleryTile {
  const found = GALLERY_SECTIONS.flatMap((s) => s.tiles).find((t) => t.label === label);
  if (!found) throw new Error(`no tile ${label}`);
  return found;
}

const ALL_TILES = GALLERY_SECTIONS.flatMap((s) => s.tiles);

describe('the catalogue', () => {
  it('holds 44 tiles in nine sections, in display order', () => {
    expect(GALLERY_SECTIONS.map((s) => [s.title, s.tiles.length])).toEqual([
      ['Lines', 4],
      ['Basic Shapes', 5],
      ['Polygons', 5],
      ['Stars', 5],
      ['Special Shapes', 5],
      ['Arrows', 5],
      ['Chat & Icons', 5],
      ['Documents & Tags', 5],
      ['Geometric Variations', 5],
    ]);
    expect(new Set(ALL_TILES.map((t) => t.label)).size).toBe(44);
  });

  it.each([
    ['Rounded rectangle', 28],
    ['Heart', 36],
    ['Cloud', 61],
    ['Wavy circle, 5 lobes', 360],
    ['12-point star', 24],
  ])('%s has %i points', (label, count) => {
    const { preview } = tile(label);
    expect('points' in preview && preview.points.length / 2).toBe(count);
  });

  it("draws the rounded rectangle's top right corner through the given points", () => {
    const { preview } = tile('Rounded rectangle');
    const points = 'points' in preview ? preview.points : [];
    expect(points.slice(0, 18)).toEqual([6, 8, 34, 8, 34.81, 8.08, 35.56, 8.31, 36.83, 9.17, 37.69, 10.44, 37.92, 11.19, 38, 12, 38, 28]);
    // The bottom right corner is the same turn, a quarter round.
    expect(points.slice(18, 22).map((v) => Math.round(v * 100) / 100)).toEqual([37.92, 28.81, 37.69, 29.56]);
  });
});

describe('generated outlines', () => {
  it('a star starts at its top point and alternates outer and inner corners clockwise', () => {
    const points = starPoints(4, 10, 20);
    expect(points.slice(0, 2)).toEqual([20, 0]);
    expect(points[2]).toBeCloseTo(20 + 10 * Math.SQRT1_2, 12);
    expect(points[3]).toBeCloseTo(20 - 10 * Math.SQRT1_2, 12);
    expect(points[4]).toBeCloseTo(40, 12);
    expect(points[5]).toBeCloseTo(20, 12);
  });

  it('a wavy circle swings between its radii, starting on the mean one', () => {
    const points = wavyCirclePoints(5, 15, 20);
    expect(points.slice(0, 2)).toEqual([37.5, 20]);
    const radii = [];
    for (let i = 0; i < points.length; i += 2) radii.push(Math.hypot(points[i] - 20, points[i + 1] - 20));
    expect(Math.max(...radii)).toBeCloseTo(20, 2);
    expect(Math.min(...radii)).toBeCloseTo(15, 2);
  });

  it('the preview path rounds to two decimals and closes; an empty list draws nothing', () => {
    expect(previewPath([20, 0, 27.0710678, 12.9289322, 40, 20])).toBe('M20 0 L27.07 12.93 L40 20 Z');
    expect(previewPath([])).toBe('');
  });
});

describe('sizes on the label', () => {
  // [tile, type, width, height] on 60 × 30 mm (shorter side 113.39 px); on 10 × 10 mm every size but a
  // line's height is the minimum of 30 px.
  it.each<[string, string, number, number]>([
    ['Horizontal line', 'line', 70, 1],
    ['Rising diagonal line', 'line', 70, 1],
    ['Rectangle', 'rectangle', 70, 45],
    ['Rounded rectangle', 'rectangle', 70, 45],
    ['Circle', 'circle', 55, 55],
    ['Hexagon', 'polygon', 55, 55],
    ['Ellipse', 'circle', 55, 45],
    // Bounds 31 × 31 and 31 × 21 units.
    ['Right arrow', 'geometry', 45, 45],
    ['Trapezoid', 'geometry', 45, 30],
  ])('%s adds a %s of %i × %i px on 60 × 30 mm', (label, type, width, height) => {
    setLabel(60, 30);
    expect(tileShape(tile(label))).toMatchObject({ type, fields: { width, height } });
  });

  it('on 10 × 10 mm every tile falls to 30 px, a line keeps its height of 1', () => {
    setLabel(10, 10);
    for (const t of ALL_TILES) {
      const { type, fields } = tileShape(t);
      expect([t.label, fields.width, fields.height]).toEqual([t.label, 30, type === 'line' ? 1 : 30]);
    }
  });
});

describe('fields of the added shape', () => {
  it.each([
    ['Horizontal line', 0],
    ['Vertical line', 90],
    ['Falling diagonal line', 45],
    ['Rising diagonal line', 315],
  ])('%s turns by %i°', (label, rotation) => {
    expect(tileShape(tile(label)).fields).toMatchObject({ rotation });
  });

  it.each([
    ['Rectangle', { cornerRadius: 0 }],
    ['Rounded rectangle', { cornerRadius: 10 }],
    ['Diamond', { sides: 4 }],
    ['Octagon', { sides: 8 }],
  ])('%s carries %j', (label, fields) => {
    expect(tileShape(tile(label)).fields).toMatchObject(fields);
  });

  it("a star stores starPoints' values unrounded, as a copy of the catalogue's list", () => {
    const t = tile('5-point star');
    const { type, fields } = tileShape(t);
    expect(type).toBe('geometry');
    expect(fields).toMatchObject({ points: starPoints(5, 8, 20) });
    expect((fields as { points: number[] }).points).not.toBe('points' in t.preview ? t.preview.points : null);
  });

  it('only lines, rectangles, circles and polygons are shapes of their own kinds', () => {
    const kinds = ALL_TILES.map((t) => tileShape(t).type);
    expect(kinds.filter((k) => k !== 'geometry')).toHaveLength(4 + 2 + 1 + 5 + 1);
  });
});
