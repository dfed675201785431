// Geometry of the drawn kinds: the node attributes each renderer hands to Konva.

import { dataUrl } from '../../model/dataUrl';
import { MAX_PICTURE_PIXELS } from '../../model/pictureBounds';
import { fitPointsToBox, regularPolygonPoints, spanPointsOverBox } from '../../model/polygon';
import type {
  CircleShape,
  GeometryShape,
  ImageShape,
  LineShape,
  PolygonShape,
  RectangleShape,
  ShapeBase,
} from '../../model/shapes';

/**
 * The box the geometry is drawn in: the stored size less the outline, which is centred on the
 * geometry's edge and so ends exactly at the stored size. Never negative.
 */
export function drawnBox(shape: Pick<ShapeBase, 'width' | 'height' | 'strokeWidth'>): { width: number; height: number } {
  return {
    width: Math.max(0, shape.width - shape.strokeWidth),
    height: Math.max(0, shape.height - shape.strokeWidth),
  };
}

/**
 * An outline at least as wide as its box's smaller side leaves the geometry no room (a drawn box of 0
 * across): it covers the whole shape.
 */
export function outlineCoversShape(shape: Pick<ShapeBase, 'width' | 'height' | 'strokeWidth'>): boolean {
  return shape.strokeWidth > 0 && shape.strokeWidth >= Math.min(shape.width, shape.height);
}

/**
 * An SVG picture as a data URL. The markup is encoded as UTF-8 first, so that text beyond one byte
 * (a font family named in another script) survives base64.
 */
export function svgDataUrl(markup: string): string {
  return dataUrl('image/svg+xml', new TextEncoder().encode(markup));
}

const escapeAttribute = (value: string) =>
  value.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

/** A solid rectangle of the shape's size in its stroke colour, for pictures that cannot be made. */
export function placeholderImage(shape: Pick<ShapeBase, 'width' | 'height' | 'stroke'>): string {
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" width="${shape.width}" height="${shape.height}">` +
    `<rect width="100%" height="100%" fill="${escapeAttribute(String(shape.stroke))}"/></svg>`;
  return svgDataUrl(svg);
}

export interface Rgb {
  red: number;
  green: number;
  blue: number;
}

/** "#rgb" or "#rrggbb" (the "#" optional, either case); anything else is not a colour here. */
export function parseHexColor(text: unknown): Rgb | null {
  if (typeof text !== 'string') return null;
  const match = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(text);
  if (!match) return null;
  const digits = match[1].length === 3 ? [...match[1]].map((d) => d + d).join('') : match[1];
  return {
    red: parseInt(digits.slice(0, 2), 16),
    green: parseInt(digits.slice(2, 4), 16),
    blue: parseInt(digits.slice(4, 6), 16),
  };
}

/** The ink colour an image is tinted with, or null to draw its own colours (black, or no readable colour). */
export function imageTint(stroke: unknown): Rgb | null {
  return stroke === '#000000' ? null : parseHexColor(stroke);
}

/** Image pixels per design pixel of the finest output, a print or export at 600 dpi. */
export const FINEST_OUTPUT_RATIO = 600 / 96;

/**
 * Cache resolution of a tinted image: the bitmap's own detail drawn into the shape's box, but never
 * finer than the finest output needs (a 10000 px bitmap in a 40 px box asked for a cache of the whole
 * bitmap, filtered pixel by pixel), nor a cache of more pixels than a picture may have (a box of
 * 4,000 px at 600 dpi would be 25,000 px a side).
 */
export function tintPixelRatio(bitmapWidth: number, bitmapHeight: number, width: number, height: number): number {
  const ratio = Math.min(Math.max(bitmapWidth / width, bitmapHeight / height), FINEST_OUTPUT_RATIO, Math.sqrt(MAX_PICTURE_PIXELS / (width * height)));
  return Number.isFinite(ratio) && ratio > 0 ? ratio : 1;
}

// ---- node attributes -------------------------------------------------------------------------

type Outlined = Pick<
  ShapeBase,
  | 'id'
  | 'x'
  | 'y'
  | 'rotation'
  | 'opacity'
  | 'fill'
  | 'stroke'
  | 'strokeWidth'
  | 'hasStrokeDash'
  | 'strokeDash'
  | 'locked'
>;

/** Stroke hit width, so that thin lines can be picked. */
export const HIT_STROKE_WIDTH = 10;

/** Fill and outline of a drawn shape (glyphs included), dashed when the shape asks for it. */
export function outlineLook(shape: Pick<ShapeBase, 'fill' | 'stroke' | 'strokeWidth' | 'hasStrokeDash' | 'strokeDash'>) {
  return {
    fill: shape.fill,
    stroke: shape.stroke,
    strokeWidth: shape.strokeWidth,
    dash: shape.hasStrokeDash ? shape.strokeDash : undefined,
  };
}

/** Where a shape's node stands: at the shape's centre, turned about it, picked with a wide hit. */
export function placedAttrs(shape: Pick<ShapeBase, 'id' | 'x' | 'y' | 'rotation'>, draggable: boolean) {
  return { id: shape.id, x: shape.x, y: shape.y, rotation: shape.rotation, hitStrokeWidth: HIT_STROKE_WIDTH, draggable };
}

/** A node of the given box, offset by half of it so that it stands and turns about the shape's centre. */
export function boxedAttrs(shape: Pick<ShapeBase, 'id' | 'x' | 'y' | 'rotation'>, box: { width: number; height: number }, draggable: boolean) {
  return { ...placedAttrs(shape, draggable), width: box.width, height: box.height, offsetX: box.width / 2, offsetY: box.height / 2 };
}

export function outlinedAttrs(shape: Outlined, draggable: boolean, look = outlineLook(shape)) {
  return { ...placedAttrs(shape, draggable), opacity: shape.opacity, ...look };
}

export function lineAttrs(shape: LineShape) {
  const { width } = drawnBox(shape);
  return {
    ...outlinedAttrs(shape, !shape.locked),
    // The head is drawn in the line's colour.
    fill: shape.stroke,
    points: [0, 0, width, 0],
    lineCap: shape.lineCap,
    closed: false,
    pointerAtBeginning: false,
    pointerAtEnding: shape.hasArrow,
    pointerLength: shape.hasArrow ? shape.arrowSize : 0,
    pointerWidth: shape.hasArrow ? 0.8 * shape.arrowSize : 0,
    offsetX: width / 2,
    offsetY: 0,
  };
}

/**
 * The box a closed kind's geometry is drawn in, and its look. An outline that covers the shape is drawn
 * as the geometry over the whole stored box filled in the outline's colour: stroked about a box of 0 it
 * drew nothing or a sliver, and about a box of almost 0 the engines leave a hole in a curve stroked wider
 * than its radius and cut the mitres of a polygon squashed flat short of its corners.
 */
function closedDrawing(shape: Outlined & Pick<ShapeBase, 'width' | 'height'>) {
  if (!outlineCoversShape(shape)) return { covered: false, box: drawnBox(shape), look: outlineLook(shape) };
  return {
    covered: true,
    box: { width: Math.max(0, shape.width), height: Math.max(0, shape.height) },
    look: { fill: shape.stroke, stroke: shape.stroke, strokeWidth: 0, dash: undefined },
  };
}

function closedOutlineAttrs(shape: Outlined & Pick<ShapeBase, 'width' | 'height'>, points: readonly number[]) {
  const { covered, box, look } = closedDrawing(shape);
  return {
    ...outlinedAttrs(shape, !shape.locked, look),
    // Covered, the points reach the box's edges, as the outline did.
    points: (covered ? spanPointsOverBox : fitPointsToBox)(points, box.width, box.height),
    closed: true,
    offsetX: box.width / 2,
    offsetY: box.height / 2,
  };
}

export function geometryAttrs(shape: GeometryShape) {
  return closedOutlineAttrs(shape, Array.isArray(shape.points) ? shape.points : []);
}

/** Polygons are drawn from a unit polygon stretched over the box, so the box fixes their proportions. */
export function polygonAttrs(shape: PolygonShape) {
  return closedOutlineAttrs(shape, regularPolygonPoints(shape.sides, 100, 100));
}

export function rectangleAttrs(shape: RectangleShape, isBackground = false) {
  const { covered, box, look } = closedDrawing(shape);
  // A rounded outline's outer corners are its corner radius plus half its width round: covered, half
  // the smaller side, as just below that width.
  const cornerRadius = covered ? (shape.cornerRadius > 0 ? Math.min(box.width, box.height) / 2 : 0) : shape.cornerRadius;
  return {
    ...outlinedAttrs(shape, !shape.locked && !isBackground, look),
    width: box.width,
    height: box.height,
    cornerRadius: Math.max(0, Math.min(cornerRadius, box.width / 2, box.height / 2)),
    offsetX: box.width / 2,
    offsetY: box.height / 2,
  };
}

/** An ellipse filling the drawn box, centred on its position. */
export function circleAttrs(shape: CircleShape, isBackground = false) {
  const { box, look } = closedDrawing(shape);
  return {
    ...outlinedAttrs(shape, !shape.locked && !isBackground, look),
    radiusX: box.width / 2,
    radiusY: box.height / 2,
  };
}

/** The image group (no outline: nothing is subtracted) and its bitmap node, mirrored about the box's centre. */
export function imageAttrs(shape: ImageShape) {
  const { width, height } = shape;
  const crop = shape.hasCrop
    ? {
        x: shape.cropLeft,
        y: shape.cropTop,
        width: shape.cropRight - shape.cropLeft,
        height: shape.cropBottom - shape.cropTop,
      }
    : undefined;
  return {
    group: { ...boxedAttrs(shape, shape, !shape.locked), opacity: shape.opacity },
    backdrop: { x: 0, y: 0, width, height, fill: shape.fill },
    bitmap: {
      x: width / 2,
      y: height / 2,
      width,
      height,
      offsetX: width / 2,
      offsetY: height / 2,
      scaleX: shape.horizontalFlip ? -1 : 1,
      scaleY: shape.verticalFlip ? -1 : 1,
      crop,
    },
  };
}
