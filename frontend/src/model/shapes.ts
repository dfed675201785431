import { v4 as uuidv4 } from 'uuid';
import { getLabelSize } from './labelSettings';
import { drawablePicture } from './pictureBounds';

/** The ten kinds of drawn object; the value of a shape's `type`. */
export const SHAPE_TYPES = [
  'line',
  'geometry',
  'rectangle',
  'circle',
  'polygon',
  'text',
  'path-text',
  'image',
  'barcode',
  'qrcode',
] as const;

export type ShapeType = (typeof SHAPE_TYPES)[number];

export function isShapeType(value: unknown): value is ShapeType {
  return typeof value === 'string' && (SHAPE_TYPES as readonly string[]).includes(value);
}

/** Smallest width or height a shape may get through updates or loading, in px. */
export const MIN_SHAPE_SIZE = 2.01;

export const BARCODE_FORMATS = [
  'CODE39',
  'CODE93',
  'CODE128',
  'EAN13',
  'EAN8',
  'EAN5',
  'EAN2',
  'UPC',
  'ITF14',
  'ITF',
  'MSI',
  'pharmacode',
  'codabar',
] as const;
export type BarcodeFormat = (typeof BARCODE_FORMATS)[number];

export type TextTransform = 'none' | 'uppercase' | 'lowercase' | 'capitalize';
export type HorizontalAlign = 'left' | 'center' | 'right';
export type VerticalAlign = 'top' | 'middle' | 'bottom';
export type TextWrap = 'none' | 'word' | 'char';
export type LineCap = 'square' | 'butt' | 'round';
export type PathStyle = 'circle' | 'wave';
export type QrLevel = 'L' | 'M' | 'Q' | 'H';

/** Fields every kind has. Positions are the centre of the box, in design px. */
export interface ShapeBase {
  id: string;
  type: ShapeType;
  name: string;
  x: number;
  y: number;
  width: number;
  height: number;
  rotation: number;
  opacity: number;
  fill: string;
  stroke: string;
  strokeWidth: number;
  hasStrokeDash: boolean;
  strokeDash: number[];
  visible: boolean;
  locked: boolean;
  hasFill: boolean;
  hasStrokeWidth: boolean;
}

export interface FontFields {
  fontSize: number;
  fontFamily: string;
  bold: boolean;
  italic: boolean;
  underline: boolean;
  strikethrough: boolean;
  textTransform: TextTransform;
}

export interface LineShape extends ShapeBase {
  type: 'line';
  lineCap: LineCap;
  hasArrow: boolean;
  arrowSize: number;
}

export interface GeometryShape extends ShapeBase {
  type: 'geometry';
  /** Flat x0, y0, x1, y1, ... outline in free units; stretched over the box. */
  points: number[];
}

export interface RectangleShape extends ShapeBase {
  type: 'rectangle';
  cornerRadius: number;
}

export interface CircleShape extends ShapeBase {
  type: 'circle';
}

export interface PolygonShape extends ShapeBase {
  type: 'polygon';
  sides: number;
}

export interface TextShape extends ShapeBase, FontFields {
  type: 'text';
  text: string;
  letterSpacing: number;
  lineHeight: number;
  horizontalAlign: HorizontalAlign;
  verticalAlign: VerticalAlign;
  wrap: TextWrap;
}

export interface PathTextShape extends ShapeBase, FontFields {
  type: 'path-text';
  text: string;
  pathStyle: PathStyle;
  pathStyleWaveCycles: number;
  pathOffset: number;
  letterSpacing: number;
  horizontalAlign: HorizontalAlign | 'bottom-center';
}

export interface ImageShape extends ShapeBase {
  type: 'image';
  /** The bitmap as a data URL; see `usableImageSource` before drawing it. */
  src: string;
  horizontalFlip: boolean;
  verticalFlip: boolean;
  hasCrop: boolean;
  originalWidth: number;
  originalHeight: number;
  cropLeft: number;
  cropTop: number;
  cropRight: number;
  cropBottom: number;
}

export interface BarcodeShape extends ShapeBase, FontFields {
  type: 'barcode';
  text: string;
  format: BarcodeFormat;
  flat: boolean;
  displayValue: boolean;
  textMargin: number;
  textAlign: HorizontalAlign;
}

export interface QrCodeShape extends ShapeBase {
  type: 'qrcode';
  text: string;
  level: QrLevel;
}

export type Shape =
  | LineShape
  | GeometryShape
  | RectangleShape
  | CircleShape
  | PolygonShape
  | TextShape
  | PathTextShape
  | ImageShape
  | BarcodeShape
  | QrCodeShape;

export type ShapeOf<T extends ShapeType> = Extract<Shape, { type: T }>;

type DistributiveOmit<T, K extends PropertyKey> = T extends unknown ? Omit<T, K> : never;
type KeysOfUnion<T> = T extends unknown ? keyof T : never;
type ValueOfUnion<T, K extends PropertyKey> = T extends unknown ? (K extends keyof T ? T[K] : never) : never;

/** A kind's default record: every field except `id` and `name`. */
export type ShapeDefaults<T extends ShapeType = ShapeType> = DistributiveOmit<ShapeOf<T>, 'id' | 'name'>;

export type ShapeFieldName = KeysOfUnion<Shape>;

/**
 * Fields as an update may give them. Number fields also accept text, since the
 * store converts it (input boxes hand over what the user typed).
 */
export type ShapeProps = {
  [K in ShapeFieldName]?: ValueOfUnion<Shape, K> extends number ? number | string : ValueOfUnion<Shape, K>;
};

/** The base record without identity or capability flags; also the defaults of an unknown kind. */
export type BaseShapeDefaults = Omit<ShapeBase, 'id' | 'type' | 'name' | 'hasFill' | 'hasStrokeWidth'>;

const DEFAULT_QR_TEXT = 'https://tiklon.app';

function deepFreeze<T extends object>(record: T): Readonly<T> {
  for (const value of Object.values(record)) {
    if (Array.isArray(value)) Object.freeze(value);
  }
  return Object.freeze(record);
}

// Field order matters: the design document writes records in this order.
const baseDefaults = (): BaseShapeDefaults => ({
  x: 0,
  y: 0,
  width: 50,
  height: 50,
  rotation: 0,
  opacity: 1,
  fill: 'transparent',
  stroke: '#000000',
  strokeWidth: 1,
  hasStrokeDash: false,
  strokeDash: [5, 5],
  visible: true,
  locked: false,
});

const fontDefaults = (): FontFields => ({
  fontSize: 12,
  fontFamily: 'Arial',
  bold: false,
  italic: false,
  underline: false,
  strikethrough: false,
  textTransform: 'none',
});

const textLikeBase = { fill: '#000000', stroke: '#ffffff', strokeWidth: 0 } as const;

const SHAPE_DEFAULTS: { readonly [T in ShapeType]: Readonly<ShapeDefaults<T>> } = {
  line: deepFreeze({
    ...baseDefaults(),
    type: 'line',
    hasFill: false,
    hasStrokeWidth: true,
    lineCap: 'square',
    hasArrow: false,
    arrowSize: 5,
  }),
  geometry: deepFreeze({ ...baseDefaults(), type: 'geometry', hasFill: true, hasStrokeWidth: true, points: [] }),
  rectangle: deepFreeze({ ...baseDefaults(), type: 'rectangle', hasFill: true, hasStrokeWidth: true, cornerRadius: 0 }),
  circle: deepFreeze({ ...baseDefaults(), type: 'circle', hasFill: true, hasStrokeWidth: true }),
  polygon: deepFreeze({ ...baseDefaults(), type: 'polygon', hasFill: true, hasStrokeWidth: true, sides: 5 }),
  text: deepFreeze({
    ...baseDefaults(),
    ...textLikeBase,
    ...fontDefaults(),
    type: 'text',
    hasFill: true,
    hasStrokeWidth: true,
    text: 'Please enter text here',
    letterSpacing: 0,
    lineHeight: 1.2,
    horizontalAlign: 'left',
    verticalAlign: 'top',
    wrap: 'none',
  }),
  'path-text': deepFreeze({
    ...baseDefaults(),
    ...textLikeBase,
    ...fontDefaults(),
    type: 'path-text',
    hasFill: true,
    hasStrokeWidth: true,
    text: 'Double click to edit',
    pathStyle: 'circle',
    pathStyleWaveCycles: 3,
    pathOffset: 0,
    letterSpacing: 0,
    horizontalAlign: 'center',
  }),
  image: deepFreeze({
    ...baseDefaults(),
    strokeWidth: 0,
    type: 'image',
    hasFill: true,
    hasStrokeWidth: false,
    src: '',
    horizontalFlip: false,
    verticalFlip: false,
    hasCrop: false,
    originalWidth: 100,
    originalHeight: 100,
    cropLeft: 0,
    cropTop: 0,
    cropRight: 100,
    cropBottom: 100,
  }),
  barcode: deepFreeze({
    ...baseDefaults(),
    strokeWidth: 0,
    ...fontDefaults(),
    fontSize: 9,
    type: 'barcode',
    hasFill: true,
    hasStrokeWidth: false,
    text: '123456789',
    format: 'CODE128',
    flat: false,
    displayValue: true,
    textMargin: 0,
    textAlign: 'center',
  }),
  qrcode: deepFreeze({
    ...baseDefaults(),
    strokeWidth: 0,
    type: 'qrcode',
    hasFill: true,
    hasStrokeWidth: false,
    text: DEFAULT_QR_TEXT,
    level: 'M',
  }),
};

const UNKNOWN_KIND_DEFAULTS: Readonly<BaseShapeDefaults> = deepFreeze(baseDefaults());

/**
 * The default record of a kind (without `id` and `name`). The result is shared
 * and frozen: copy it before changing it.
 */
export function getShapeDefaults<T extends ShapeType>(type: T): Readonly<ShapeDefaults<T>>;
export function getShapeDefaults(type: string): Readonly<ShapeDefaults> | Readonly<BaseShapeDefaults>;
export function getShapeDefaults(type: string): Readonly<ShapeDefaults> | Readonly<BaseShapeDefaults> {
  return isShapeType(type) ? SHAPE_DEFAULTS[type] : UNKNOWN_KIND_DEFAULTS;
}

/** A fresh record of the kind's defaults overlaid with the shape: a record from an older file lacks fields. */
export function withShapeDefaults<S extends Shape>(shape: S): S {
  return { ...getShapeDefaults(shape.type), ...shape };
}

const TYPE_NAMES: { readonly [T in ShapeType]: readonly [singular: string, plural: string] } = {
  line: ['Line', 'Lines'],
  geometry: ['Geometry', 'Geometries'],
  rectangle: ['Rectangle', 'Rectangles'],
  circle: ['Circle', 'Circles'],
  polygon: ['Polygon', 'Polygons'],
  text: ['Text', 'Texts'],
  'path-text': ['Path Text', 'Path Texts'],
  image: ['Image', 'Images'],
  barcode: ['Barcode', 'Barcodes'],
  qrcode: ['QR Code', 'QR Codes'],
};

/** Display name of a kind; any other value (a mixed selection passes '') is "Object". */
export function getShapeTypeName(type: string, plural = false): string {
  const names = isShapeType(type) ? TYPE_NAMES[type] : (['Object', 'Objects'] as const);
  return plural ? names[1] : names[0];
}

/** First "<Kind> <n>" (n = 1, 2, ...) that no shape in the list bears as its exact name. */
export function nextShapeName(type: string, shapes: readonly { name?: unknown }[]): string {
  const taken = new Set(shapes.map((shape) => shape.name));
  const base = getShapeTypeName(type);
  for (let n = 1; ; n++) {
    const name = `${base} ${n}`;
    if (!taken.has(name)) return name;
  }
}

/**
 * Size of a new shape relative to the label: a multiple of `step`, near
 * `f` times the label's smaller side, at least `min`; 1 when `f` is 0.
 */
export function defaultShapeSize(f: number, step: number, min: number): number {
  if (f === 0) return 1;
  const { width, height } = getLabelSize('px');
  const n = Math.round((Math.min(width, height) * f) / step);
  return Math.max(min, n * step);
}

export function newShapeId(): string {
  return uuidv4();
}

const DECIMAL_TEXT = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;

/**
 * Reads a field value as a finite number: numbers as they are, decimal texts
 * with blanks around them (the empty text is 0). Anything else gives undefined.
 */
export function toShapeNumber(value: unknown): number | undefined {
  let result: number;
  if (typeof value === 'number') {
    result = value;
  } else if (typeof value === 'string') {
    const text = value.trim();
    if (text === '') return 0;
    if (!DECIMAL_TEXT.test(text)) return undefined;
    result = Number(text);
  } else {
    return undefined;
  }
  return Number.isFinite(result) ? result : undefined;
}

/**
 * The value a field of a shape of `type` takes when `value` is written into it,
 * or undefined when the write must be skipped: number fields are converted
 * (a failed conversion skips), sizes are raised to the minimum, and a line's
 * height is nominal and never written. A text takes each lone surrogate (half
 * of a pair, pasted) as U+FFFD: no save could store it.
 */
export function coerceShapeField(type: string, field: string, value: unknown): { value: unknown } | undefined {
  if (type === 'line' && field === 'height') return undefined;
  const defaults = getShapeDefaults(type) as Readonly<Record<string, unknown>>;
  if (typeof defaults[field] !== 'number') return { value: typeof value === 'string' ? value.toWellFormed() : value };
  const number = toShapeNumber(value);
  if (number === undefined) return undefined;
  if (field === 'width' || field === 'height') return { value: Math.max(MIN_SHAPE_SIZE, number) };
  return { value: number };
}

/** What a field of a kind holds, as the kind's default of it is: a number, a text, a boolean or a list of numbers. */
export type ShapeFieldType = 'number' | 'text' | 'boolean' | 'numbers';

/** The type of a field for a shape of `type`, or undefined for a field the kind has no default for. */
export function shapeFieldType(type: string, field: string): ShapeFieldType | undefined {
  const defaults = getShapeDefaults(type) as Readonly<Record<string, unknown>>;
  if (!Object.hasOwn(defaults, field)) return undefined;
  const value = defaults[field];
  if (typeof value === 'number') return 'number';
  if (typeof value === 'string') return 'text';
  if (typeof value === 'boolean') return 'boolean';
  return Array.isArray(value) ? 'numbers' : undefined;
}

const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/**
 * The value a field takes when a design is read, or undefined when it must keep its default: a
 * field the kind has a default for takes only a value of that default's type (numbers converted as
 * `coerceShapeField` does), since the views rely on it and a colour of `true` or a name that cannot
 * be turned into text would stop them. The content `text` also takes a number as its digits, which
 * is what the views drew of it. A `name` must be a text; other fields are taken as they are.
 */
export function readShapeField(type: string, field: string, value: unknown): { value: unknown } | undefined {
  switch (shapeFieldType(type, field)) {
    case 'number':
      return coerceShapeField(type, field, value);
    case 'text':
      if (typeof value === 'string') return { value };
      return field === 'text' && isFiniteNumber(value) ? { value: String(value) } : undefined;
    case 'boolean':
      return typeof value === 'boolean' ? { value } : undefined;
    case 'numbers':
      return Array.isArray(value) && value.every(isFiniteNumber) ? { value } : undefined;
    default:
      return field !== 'name' || typeof value === 'string' ? { value } : undefined;
  }
}

/**
 * The image source a view may draw: only an inline `data:` URL. Anything else
 * (a web address from an imported design) would make the page fetch it and
 * taint the canvas for thumbnails, prints and exports; the record keeps it.
 * Nor a picture whose size is unread or past its bound: the web view would
 * decode it whole (`drawablePicture`).
 */
export function usableImageSource(shape: { src?: unknown }): string {
  return typeof shape.src === 'string' && /^data:/i.test(shape.src.trimStart()) && drawablePicture(shape.src) ? shape.src : '';
}
