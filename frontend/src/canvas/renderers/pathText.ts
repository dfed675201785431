// Text along a circle or a wave: the path data and the attributes of the path text's group, guide and
// TextPath. Angles are in screen orientation (0 at the right, π/2 at the bottom, growing clockwise).

import Konva from 'konva';
import type { PathTextShape } from '../../model/shapes';
import { boxedAttrs, drawnBox, HIT_STROKE_WIDTH, outlineLook } from './geometry';
import { applyTextTransform, fontStyle } from './textFit';

type PathFields = Pick<PathTextShape, 'pathStyle' | 'pathStyleWaveCycles' | 'pathOffset' | 'horizontalAlign'>;

/**
 * Konva parses a text path's data whenever it changes. Path texts of one size and style share their
 * data, and an undo or redo of a resize of many comes back to data parsed before: 200 path texts
 * parsed theirs one by one, a fifth of what the views' following of the write cost. The parses are
 * kept by their data, the last this many; Konva only reads them.
 */
const KEPT_PARSES = 1000;
const parses = new Map<string, ReturnType<typeof Konva.Path.parsePathData>>();
const parsePathData = Konva.Path.parsePathData;
Konva.Path.parsePathData = (data) => {
  let parsed = parses.get(data);
  if (!parsed) {
    parsed = parsePathData.call(Konva.Path, data);
    parses.set(data, parsed);
    if (parses.size > KEPT_PARSES) parses.delete(parses.keys().next().value as string);
  }
  return parsed;
};

/** Two decimals, no trailing zeros, and never "-0". */
const coordinate = (value: number) => Math.round(value * 100) / 100 + 0;

const CIRCLE_START: Record<string, number> = { left: 0, center: Math.PI / 2, right: Math.PI };

/**
 * One full turn of the ellipse inscribed in the w × h box, as 361 points (the last equal to the first),
 * x and y in turn. The start follows the alignment so that the centred text sits left, on top, right
 * or (running anticlockwise, inside) along the bottom; `pathOffset` turns it clockwise by that many px
 * of the mean radius.
 */
function circlePoints(shape: PathFields, w: number, h: number): number[] {
  const start = CIRCLE_START[shape.horizontalAlign] ?? -Math.PI / 2;
  const offset = shape.pathOffset / ((w / 2 + h / 2) / 2);
  const direction = shape.horizontalAlign === 'bottom-center' ? -1 : 1;
  const points: number[] = [];
  for (let i = 0; i <= 360; i++) {
    const a = start + offset + (direction * i * Math.PI) / 180;
    points.push(coordinate(w / 2 + (w / 2) * Math.cos(a)), coordinate(h / 2 + (h / 2) * Math.sin(a)));
  }
  return points;
}

/** `pathStyleWaveCycles` full periods across the width, filling the height; `pathOffset` shifts it left. */
function wavePoints(shape: PathFields, w: number, h: number): number[] {
  const points: number[] = [];
  for (let x = 0; x < w; x++) {
    const phase = ((x + shape.pathOffset) / w) * 2 * Math.PI;
    points.push(coordinate(x), coordinate(h / 2 + (h / 2) * Math.sin(phase * shape.pathStyleWaveCycles)));
  }
  return points;
}

/** The path a path text runs along, twice: as SVG path data for its text, as x, y in turn for its guide. */
export interface TextPath {
  data: string;
  points: number[];
}

/** The path of a path text in a w × h box, each coordinate to two decimals; empty for an unknown style. */
export function buildTextPath(shape: PathFields, w: number, h: number): TextPath {
  const points = shape.pathStyle === 'circle' ? circlePoints(shape, w, h) : shape.pathStyle === 'wave' ? wavePoints(shape, w, h) : [];
  const parts: string[] = [];
  for (let i = 0; i < points.length; i += 2) parts.push(`${i === 0 ? 'M' : ' L'}${points[i]},${points[i + 1]}`);
  return { data: parts.join(''), points };
}

/** The path a path text runs along in a w × h box, as SVG path data; empty for an unknown style. */
export function buildTextPathData(shape: PathFields, w: number, h: number): string {
  return buildTextPath(shape, w, h).data;
}

/**
 * The box the path of a path text lies in, the drawn box inset by half the font size on every side,
 * or null when the box is smaller than the font on a side and draws no text.
 */
export function textPathBox(shape: PathTextShape): { width: number; height: number } | null {
  if (Math.min(shape.width, shape.height) < shape.fontSize) return null;
  return {
    width: Math.max(0, shape.width - shape.strokeWidth - shape.fontSize),
    height: Math.max(0, shape.height - shape.strokeWidth - shape.fontSize),
  };
}

/** The path's colour while the shape is selected. */
const GUIDE_COLOUR = '#bbbbbb';
/** Nodes inside a shape that only the editor shows; images of the label leave them out. */
export const EDITOR_ONLY_NAME = 'editor-only';

/**
 * The group (box of the drawn size), its empty box Rect, and, when the box is at least one font size on
 * its smaller side, the guide and the TextPath on a path inset by half the font size, so that glyphs
 * centred on it stay inside the box. `textPath` is the path in `textPathBox`, made once per change of
 * what it depends on by a caller that keeps it.
 */
export function pathTextAttrs(shape: PathTextShape, zoom: number, isBackground = false, textPath?: TextPath) {
  const box = drawnBox(shape);
  const group = boxedAttrs(shape, box, !shape.locked && !isBackground);
  const boxRect = { width: box.width, height: box.height, listening: false };
  const pathBox = textPathBox(shape);
  if (!pathBox) return { group, boxRect, path: null };

  const inset = shape.fontSize / 2;
  const { data, points } = textPath ?? buildTextPath(shape, pathBox.width, pathBox.height);
  const onPath = { offsetX: -inset, offsetY: -inset };
  return {
    group,
    boxRect,
    path: {
      // A line through the points, not a Path of the data: the canvas library measures a Path's box
      // in time that grows with the square of its segments, and the transformer measures the box of
      // every selected node again at each change of the view (a wave 4,000 px wide has 3,850).
      guide: { ...onPath, points, name: EDITOR_ONLY_NAME, stroke: GUIDE_COLOUR, strokeWidth: 2 / zoom, listening: false },
      text: {
        ...onPath,
        data,
        opacity: shape.opacity,
        ...outlineLook(shape),
        hitStrokeWidth: HIT_STROKE_WIDTH,
        text: applyTextTransform(shape.text, shape.textTransform),
        fontSize: shape.fontSize,
        fontFamily: shape.fontFamily,
        fontStyle: fontStyle(shape),
        letterSpacing: shape.letterSpacing,
        align: shape.pathStyle === 'circle' || shape.horizontalAlign === 'bottom-center' ? 'center' : shape.horizontalAlign,
        // Glyphs centred on the path.
        textBaseline: 'middle' as const,
      },
    },
  };
}
