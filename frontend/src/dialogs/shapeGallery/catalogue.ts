// The shape gallery's catalogue: 44 tiles in nine sections, each with its preview in a 40 × 40 unit
// square and the shape it adds. Lines, rectangles, circles and polygons add shapes of their own kinds;
// every other tile adds a geometry shape whose outline is the tile's point list, stored unrounded.
// Sizes are factors of the label's shorter side, taken when the tile is added.

import { pointsBounds, regularPolygonPoints } from '../../model/polygon';
import { defaultShapeSize, type Shape, type ShapeOf } from '../../model/shapes';

/** What a tile draws: a closed path through flat x, y pairs, or an ellipse about (20, 20). */
export type TilePreview = { points: readonly number[] } | { ellipse: { rx: number; ry: number } };

type Kind = 'line' | 'rectangle' | 'circle' | 'polygon';

/** A shape of a kind of its own, sized by factors of the label's shorter side. */
interface KindTile {
  kind: Kind;
  fw: number;
  fh: number;
  fields?: Partial<ShapeOf<Kind>>;
}

export interface GalleryTile {
  /** Names the tile for its tooltip and for assistive technology. */
  label: string;
  preview: TilePreview;
  /** Missing: a geometry shape with the preview's points. */
  adds?: KindTile;
}

export interface GallerySection {
  title: string;
  tiles: readonly GalleryTile[];
}

const C = 20;

/** 2n corners, alternately at `outer` and `inner`, clockwise from the top point. */
export function starPoints(n: number, inner: number, outer: number): number[] {
  const points: number[] = [];
  for (let k = 0; k < 2 * n; k++) {
    const radius = k % 2 === 0 ? outer : inner;
    const a = (k * Math.PI) / n;
    points.push(C + radius * Math.sin(a), C - radius * Math.cos(a));
  }
  return points;
}

/** 360 points, one per degree, on a circle whose radius swings `lobes` times between inner and outer. */
export function wavyCirclePoints(lobes: number, inner: number, outer: number): number[] {
  const points: number[] = [];
  for (let d = 0; d < 360; d++) {
    const a = (d * Math.PI) / 180;
    const radius = (inner + outer) / 2 + ((outer - inner) / 2) * Math.sin(lobes * a);
    points.push(C + radius * Math.cos(a), C + radius * Math.sin(a));
  }
  return points;
}

// One quarter of the rounded rectangle's corner (radius 4), as steps along the edge and into the turn.
const CORNER_STEPS: readonly [number, number][] = [
  [0.81, 0.08],
  [1.56, 0.31],
  [2.83, 1.17],
  [3.69, 2.44],
  [3.92, 3.19],
];

/** The rounded rectangle's preview: each side's straight run, then its corner, clockwise from the top left. */
function roundedRectanglePreview(): number[] {
  // Where each side's straight run starts and ends, its direction, and the way the corner after it turns.
  const sides: [start: [number, number], end: [number, number], dir: [number, number], turn: [number, number]][] = [
    [[6, 8], [34, 8], [1, 0], [0, 1]],
    [[38, 12], [38, 28], [0, 1], [-1, 0]],
    [[34, 32], [6, 32], [-1, 0], [0, -1]],
    [[2, 28], [2, 12], [0, -1], [1, 0]],
  ];
  const points: number[] = [];
  for (const [start, end, dir, turn] of sides) {
    points.push(...start, ...end);
    for (const [along, into] of CORNER_STEPS) {
      points.push(end[0] + along * dir[0] + into * turn[0], end[1] + along * dir[1] + into * turn[1]);
    }
  }
  return points;
}

const segment = (label: string, points: number[], rotation: number): GalleryTile => ({
  label,
  preview: { points },
  adds: { kind: 'line', fw: 0.6, fh: 0, fields: { rotation } },
});
const outline = (label: string, points: readonly number[]): GalleryTile => ({ label, preview: { points } });
const polygon = (label: string, sides: number): GalleryTile => ({
  label,
  preview: { points: regularPolygonPoints(sides, C, C) },
  adds: { kind: 'polygon', fw: 0.5, fh: 0.5, fields: { sides } },
});

const HEART = [
  20, 36.89, 17.59, 34.48, 7.27, 23.34, 5.62, 20.87, 4.39, 18.42, 3.64, 15.95, 3.38, 13.41, 3.56, 11.37, 4.08, 9.47,
  4.92, 7.76, 6.03, 6.28, 7.38, 5.06, 8.93, 4.14, 10.66, 3.57, 12.52, 3.37, 14.65, 3.63, 16.66, 4.4, 18.47, 5.6, 20,
  7.18, 21.53, 5.6, 23.34, 4.4, 25.35, 3.63, 27.48, 3.37, 29.34, 3.57, 31.07, 4.14, 32.62, 5.06, 33.97, 6.28, 35.08,
  7.76, 35.92, 9.47, 36.44, 11.37, 36.62, 13.41, 36.36, 15.95, 35.61, 18.42, 34.38, 20.87, 32.73, 23.34, 22.41, 34.5,
];

const CLOUD = [
  6.9, 18.22, 6.12, 18.45, 5.34, 18.85, 3.9, 20.07, 2.76, 21.76, 2.36, 22.74, 2.11, 23.78, 2.01, 24.87, 2.11, 25.99,
  2.41, 27.13, 2.95, 28.26, 3.74, 29.37, 4.81, 30.45, 6.18, 31.46, 7.88, 32.41, 11.1, 32.62, 17.77, 32.68, 30.88,
  32.61, 32.47, 32.48, 33.79, 32.12, 34.85, 31.58, 35.7, 30.89, 36.35, 30.09, 36.83, 29.21, 37.37, 27.39, 37.63,
  24.68, 37.42, 22.49, 36.81, 20.74, 35.89, 19.38, 34.74, 18.33, 33.43, 17.53, 30.68, 16.42, 30.44, 16.1, 30.32, 15.4,
  30.02, 13.21, 29.6, 11.86, 28.84, 10.44, 27.62, 9.02, 25.84, 7.67, 24.73, 7.14, 23.37, 6.79, 21.87, 6.7, 20.31,
  6.95, 18.79, 7.64, 17.42, 8.85, 16.82, 9.68, 16.29, 10.67, 15.85, 11.83, 15.5, 13.18, 15.28, 13.43, 14.86, 13.28,
  13.48, 12.36, 12.55, 11.9, 11.48, 11.64, 10.3, 11.74, 9.01, 12.36, 8.46, 12.93, 8.05, 13.74, 7.53, 15.69, 7.22,
  17.43, 7.08, 17.99,
];

export const GALLERY_SECTIONS: readonly GallerySection[] = [
  {
    title: 'Lines',
    tiles: [
      segment('Horizontal line', [5, 20, 35, 20], 0),
      segment('Vertical line', [20, 5, 20, 35], 90),
      segment('Falling diagonal line', [5, 5, 35, 35], 45),
      segment('Rising diagonal line', [5, 35, 35, 5], 315),
    ],
  },
  {
    title: 'Basic Shapes',
    tiles: [
      {
        label: 'Rectangle',
        preview: { points: [2, 8, 38, 8, 38, 32, 2, 32] },
        adds: { kind: 'rectangle', fw: 0.6, fh: 0.4, fields: { cornerRadius: 0 } },
      },
      {
        label: 'Rounded rectangle',
        preview: { points: roundedRectanglePreview() },
        adds: { kind: 'rectangle', fw: 0.6, fh: 0.4, fields: { cornerRadius: 10 } },
      },
      { label: 'Circle', preview: { ellipse: { rx: 18, ry: 18 } }, adds: { kind: 'circle', fw: 0.5, fh: 0.5 } },
      outline('Triangle', [20, 5, 35, 35, 5, 35]),
      outline('Downward triangle', [20, 35, 5, 5, 35, 5]),
    ],
  },
  {
    title: 'Polygons',
    tiles: [
      polygon('Diamond', 4),
      polygon('Pentagon', 5),
      polygon('Hexagon', 6),
      polygon('Heptagon', 7),
      polygon('Octagon', 8),
    ],
  },
  {
    title: 'Stars',
    tiles: (
      [
        [4, 10],
        [5, 8],
        [6, 10],
        [8, 12],
        [12, 13],
      ] as const
    ).map(([n, inner]) => outline(`${n}-point star`, starPoints(n, inner, 20))),
  },
  {
    title: 'Special Shapes',
    tiles: [
      outline('Spiky star', starPoints(7, 5, 20)),
      outline('Burst', starPoints(12, 8, 20)),
      outline('Seal', starPoints(20, 18, 20)),
      outline('Wavy circle, 5 lobes', wavyCirclePoints(5, 15, 20)),
      outline('Wavy circle, 8 lobes', wavyCirclePoints(8, 15, 20)),
    ],
  },
  {
    title: 'Arrows',
    tiles: [
      outline('Right arrow', [5, 15, 25, 15, 25, 5, 35, 20, 25, 35, 25, 25, 5, 25]),
      outline('Left arrow', [35, 15, 15, 15, 15, 5, 5, 20, 15, 35, 15, 25, 35, 25]),
      outline('Up arrow', [15, 35, 15, 15, 5, 15, 20, 5, 35, 15, 25, 15, 25, 35]),
      outline('Down arrow', [15, 5, 15, 25, 5, 25, 20, 35, 35, 25, 25, 25, 25, 5]),
      outline('Double arrow', [3, 20, 13, 5, 13, 15, 27, 15, 27, 5, 37, 20, 27, 35, 27, 25, 13, 25, 13, 35]),
    ],
  },
  {
    title: 'Chat & Icons',
    tiles: [
      outline('Speech bubble', [5, 10, 5, 25, 10, 30, 15, 30, 15, 35, 20, 30, 30, 30, 35, 25, 35, 10, 30, 5, 10, 5, 5, 10]),
      outline('Heart', HEART),
      outline('Cross', [15, 5, 25, 5, 25, 15, 35, 15, 35, 25, 25, 25, 25, 35, 15, 35, 15, 25, 5, 25, 5, 15, 15, 15]),
      outline('Cloud', CLOUD),
      outline('Lightning bolt', [23, 3, 20, 17, 30, 17, 17, 37, 20, 23, 10, 23]),
    ],
  },
  {
    title: 'Documents & Tags',
    tiles: [
      outline('Tag', [5, 5, 25, 5, 35, 20, 25, 35, 5, 35]),
      outline('Page with text', [30, 5, 30, 35, 10, 35, 10, 5, 10, 10, 25, 10, 10, 10, 10, 15, 25, 15, 10, 15, 10, 20, 25, 20, 10, 20, 10, 5]),
      outline('Page with a folded corner', [30, 35, 10, 35, 10, 5, 25, 5, 30, 10, 30, 11, 24, 11, 24, 5, 25, 5, 30, 10]),
      outline('Square with cut corners', [5, 8, 8, 5, 32, 5, 35, 8, 35, 32, 32, 35, 8, 35, 5, 32]),
      outline('Octagon badge', [15, 5, 25, 5, 35, 15, 35, 25, 25, 35, 15, 35, 5, 25, 5, 15]),
    ],
  },
  {
    title: 'Geometric Variations',
    tiles: [
      outline('Trapezoid', [10, 30, 30, 30, 35, 10, 5, 10]),
      outline('Parallelogram', [10, 30, 35, 30, 30, 10, 5, 10]),
      outline('Flat triangle', [5, 30, 35, 30, 20, 5]),
      outline('Wide hexagon', [10, 5, 30, 5, 35, 20, 30, 35, 10, 35, 5, 20]),
      { label: 'Ellipse', preview: { ellipse: { rx: 15, ry: 10 } }, adds: { kind: 'circle', fw: 0.5, fh: 0.4 } },
    ],
  },
];

/** Units of the tile square per factor step: a geometry outline 80 units across would span the label's shorter side. */
const GEOMETRY_UNITS = 80;

/** The shape a tile adds on the current label: its kind and the fields for `addShape`, size first. */
export function tileShape(tile: GalleryTile): { type: Kind | 'geometry'; fields: Partial<Shape> } {
  if (tile.adds) {
    const { kind, fw, fh, fields } = tile.adds;
    return { type: kind, fields: { width: defaultShapeSize(fw, 5, 30), height: defaultShapeSize(fh, 5, 30), ...fields } };
  }
  const points = 'points' in tile.preview ? tile.preview.points : [];
  const bounds = pointsBounds(points);
  return {
    type: 'geometry',
    fields: {
      width: defaultShapeSize(bounds.width / GEOMETRY_UNITS, 5, 30),
      height: defaultShapeSize(bounds.height / GEOMETRY_UNITS, 5, 30),
      points: [...points],
    },
  };
}

/** The SVG path of a point list's preview: coordinates to two decimals, closed back to the first point. */
export function previewPath(points: readonly number[]): string {
  const round = (v: number) => String(Math.round(v * 100) / 100);
  const parts: string[] = [];
  for (let i = 0; i + 1 < points.length; i += 2) parts.push(`${i === 0 ? 'M' : 'L'}${round(points[i])} ${round(points[i + 1])}`);
  return parts.length ? `${parts.join(' ')} Z` : '';
}
