// The bounds of a design file that the library imports. Each lies well beyond any real label, so that
// no design a user made is refused, and well below what would hold up the page: a file past one is
// refused, with the message below, before anything of the open design is replaced. They are checked
// in steps, each before the work that it bounds: the file's size before it is read, the shape count
// before any shape is looked at, the texts and lists before any shape is made. Within them an import
// holds up the page for well under a second (native/bench/import_stall.py measures it).
//
// The same bounds hold for what the editor makes: an export checks the file it writes with them, and
// an edit that would pass one is refused as it is made (`designRefusal`).

import { pictureRefusal } from './pictureBounds';
import { fitPointsToBox, regularPolygonPoints } from './polygon';
import { getShapeDefaults, MIN_SHAPE_SIZE } from './shapes';

/**
 * 16 MiB. The only large part of a real design is its pictures: an image processed for the largest
 * label (200 mm, 3780 px across) is a PNG of a few megabytes at most, black and white as it is, so a
 * label with several of them stays under this. Reading, parsing and decoding take the page some 30 ms
 * a megabyte (a 30 MB picture held it for up to a second).
 */
export const MAX_DESIGN_FILE_BYTES = 16 * 1024 * 1024;

/**
 * 2,000 shapes: on the largest label (200 × 200 mm) that is a shape per 4.5 × 4.5 mm, and twice the
 * most the editor is tuned for. The canvas draws a design of many shapes in steps, so that even this
 * many keeps the page answering: at 2,500 path texts or QR codes the longest stall in the main window
 * was 1 to 1.4 s (at 5,000 rectangles 0.9 s), measured with native/bench/import_stall.py.
 */
export const MAX_DESIGN_SHAPES = 2000;

/**
 * 10,000 characters for any text in the file (a shape's text, its name, the label's name, any other
 * value), except a picture's data: fine print at 6 pt over a whole 100 × 150 mm label is about 5,500,
 * and a QR code holds at most 7,089 digits. A text is measured and wrapped each time it is drawn.
 */
export const MAX_TEXT_LENGTH = 10_000;

/**
 * 1,000 characters for a barcode's value: even at 600 dpi a 200 mm label has room for about 430 code
 * 128 characters of one dot per bar, and the picture of a long value takes the page long to draw
 * (a 10,000-character one stalled it for seconds).
 */
export const MAX_BARCODE_TEXT_LENGTH = 1000;

/**
 * 50,000 characters in the texts of all shapes together (their `text` values): the largest label
 * filled with 6 pt fine print holds about 15,000. Every text is drawn again with each frame of the
 * canvas, so many long ones hold up every frame (a thousand of 10,000 characters, for over 30 s).
 */
export const MAX_TOTAL_TEXT_LENGTH = 50_000;

/**
 * 4,000 values in any one list (an outline's points, a dash pattern, a list of shapes): the
 * gallery's most detailed outline has 720, so a shape may hold one five times as fine. Counted per
 * list, not in all, so that a label full of gallery shapes imports: what they cost together is
 * bounded by `MAX_OUTLINE_POINTS`.
 */
export const MAX_LIST_VALUES = 4_000;

/**
 * 250,000 corners in the outlines of all shapes together (an outline's points, a polygon's sides, a
 * wave path text's points, and the dashes of dashed outlines, each weighed as a part of a corner):
 * some 690 of the gallery's wavy circles, or 2,000 polygons of 20 sides a hundred times over, or 125
 * squares 4,000 px a side dashed at 1 px. Every outline is stroked and filled corner by corner, and
 * dash by dash, with each redraw of the canvas and each print, so their sum is what holds up the page
 * (2,000 polygons of 10,000 sides had not settled after 40 s); at this bound an import and its first
 * draw, and a 600 dpi print, stay near a second (native/bench/import_stall.py).
 */
export const MAX_OUTLINE_POINTS = 250_000;

/**
 * 16 levels of nesting for any value, counted as the saved document nests it: the stage is the
 * first, its list of layers the second, then the layer, its list of shapes, the shape's node, the
 * shape and a list in one of its fields (the seventh). Nothing the editor makes goes deeper; the rest
 * leaves room for what older files hold in fields of their own. Writing a value costs the square of
 * its depth in the design file's indented layout (a list 29,000 deep ran for minutes and took 3 GB),
 * and turning it into text is a call per level (a million levels overflowed the stack).
 */
export const MAX_NESTING_DEPTH = 16;

/** The level a list of shape records is weighed at: the document holds each record sixth, in its node. */
const SHAPE_LIST_DEPTH = 5;

/**
 * The ranges of the numbers that set how much a shape may cost to draw. Each lies above every value
 * that the editor's sliders, step buttons, lists and dialogs write, and below where a larger value was
 * measured to cost more in the main window (native/bench/import_stall.py: the import, a click, a double
 * click into a text, select-all, a 600 dpi export, the print preview); a number whose cost never grew
 * there is bounded only where it stops meaning anything. Typed fields take any number: one past its
 * range is refused as it is typed, with `shapeFieldRefusal`'s message, and wherever a design is read it
 * is taken at the nearer end. Fields whose cost does not grow with their value (positions, rotation,
 * corner radius, letter spacing) are not bounded at all.
 */
export const SHAPE_NUMBER_RANGES: Readonly<Record<string, readonly [min: number, max: number]>> = {
  // Any box from the smallest size up: the canvas clips what lies past the view, so one of each kind
  // 1e9 px a side draws, exports and prints as fast as one of 4,000, in the same memory (a wave path
  // text's width counts in `MAX_OUTLINE_POINTS`). A box is fitted to its text, which may be any size.
  // The canvas's precision moves an edge that lies far from its shape's corner: exact in every image
  // up to 100,000 px, a 600 dpi print's by a pixel at 1e6 and by 1.5 mm at 1e8.
  width: [MIN_SHAPE_SIZE, Infinity],
  height: [MIN_SHAPE_SIZE, Infinity],
  // Any width from 0: lines, outlines and glyph outlines of 1e9 px cost what they do at 20 (an outline
  // is drawn inside its box; a dashed one's dashes weigh more the wider it is, in `MAX_OUTLINE_POINTS`).
  // Below 0 is no width: the canvas would ignore it and stroke with the width set before.
  strokeWidth: [0, Infinity],
  // Any size from 1 px (below it a text vanishes; the font size field writes whole numbers from 1 up,
  // with no upper end): a text of 1e9 px draws, opens in its field, exports and prints as fast as one
  // of 20, with the page's memory the same.
  fontSize: [1, Infinity],
  // From the line height slider's lower end, 0.5 times the font size, up: 1,000 letters wrapped one a
  // line lay out alike at 3 and at 1e9.
  lineHeight: [0.5, Infinity],
  // The sides slider offers 4 to 20; 3 stays, since older files hold triangles drawn as polygons. Past
  // 1,000 no side shows (each is under 2.4 px round the largest label), and the cost comes far later:
  // one polygon of 20,000 sides imports and exports as fast as one of 20, of 100,000 in 0.2 s, of
  // 250,000 in 0.6 to 2.5 s. (All corners together count in `MAX_OUTLINE_POINTS`.)
  sides: [3, 1000],
  // From the wave cycles slider's lower end, 1, up: a wave 4,000 px wide lays one point a pixel
  // however many times it turns, and draws, exports and prints alike at 15 cycles and at 1e9.
  pathStyleWaveCycles: [1, Infinity],
  // The barcode's gap between bars and value, from 0: a gap of 1e9 px costs what one of 30 does.
  textMargin: [0, Infinity],
  // An image's bitmap, in its pixels: the largest label at 600 dpi is 4,724 px across.
  originalWidth: [1, 10_000],
  originalHeight: [1, 10_000],
};

/**
 * The range of each value of a dash pattern: from the dash slider's lower end, 1 px, up. Finer dashes
 * cost more where the outline is in view (a 4,000 px outline crossing it redrew in 8 ms at 0.1 px,
 * 40 ms at 0.01 and 280 ms at 0.001); a dash of 1e9 px costs what one of 25 does.
 */
export const DASH_RANGE: readonly [min: number, max: number] = [1, Infinity];

/** What an edit's refusal calls each bounded field: the label of the control that writes it, and its unit. */
const RANGE_NAMES: Readonly<Record<string, readonly [name: string, unit: string]>> = {
  width: ['Width', ' px'],
  height: ['Height', ' px'],
  strokeWidth: ['Stroke Width', ' px'],
  fontSize: ['Font Size', ' px'],
  lineHeight: ['Line Height', ''],
  sides: ['Sides', ''],
  pathStyleWaveCycles: ['Wave Cycles', ''],
  textMargin: ['Value Margin', ' px'],
  originalWidth: ['Picture Width', ' px'],
  originalHeight: ['Picture Height', ' px'],
  strokeDash: ['Dash Size', ' px'],
};

const clampTo = ([min, max]: readonly [number, number], value: number) => Math.min(max, Math.max(min, value));

/**
 * `value` of `field` within its range. Only finite numbers are bounded (and the numbers of a dash
 * list); any other value comes back as it is, for the field's type rule to judge.
 */
export function boundedShapeField(field: string, value: unknown): unknown {
  if (typeof value === 'number') {
    const range = SHAPE_NUMBER_RANGES[field];
    return range && Number.isFinite(value) ? clampTo(range, value) : value;
  }
  if (field === 'strokeDash' && Array.isArray(value) && value.some((v) => typeof v === 'number' && Number.isFinite(v) && v !== clampTo(DASH_RANGE, v))) {
    return value.map((v) => (typeof v === 'number' && Number.isFinite(v) ? clampTo(DASH_RANGE, v) : v));
  }
  return value;
}

/**
 * The refusal of an edit that sets `field` to `value` (as the field takes it) past its range, or null
 * when the design can hold it. Says the bound, so that the user learns why the field still shows what
 * the design holds.
 */
export function shapeFieldRefusal(field: string, value: unknown): string | null {
  const bounded = boundedShapeField(field, value);
  if (bounded === value) return null;
  const range = field === 'strokeDash' ? DASH_RANGE : SHAPE_NUMBER_RANGES[field];
  const passed = (Array.isArray(value) ? value.find((v, i) => v !== (bounded as unknown[])[i]) : value) as number;
  const [name, unit] = RANGE_NAMES[field] ?? [field, ''];
  const shown = (n: number) => `${Math.round(n * 100) / 100}${unit}`;
  return passed > range[1]
    ? `${name}: ${shown(passed)} is past the largest a design can hold, ${shown(range[1])}.`
    : `${name}: ${shown(passed)} is below the smallest a design can hold, ${shown(range[0])}.`;
}

/**
 * A record with its numbers within their ranges: the same record when all were, else a copy (a
 * read record may be shared, and a kept record keeps its identity). Anything but an object comes back
 * as it is.
 */
export function boundedShape<T>(record: T): T {
  if (typeof record !== 'object' || record === null || Array.isArray(record)) return record;
  let copy: Entry | null = null;
  for (const [field, value] of Object.entries(record as Entry)) {
    // A line's height is nominal: it is never drawn and never written.
    if (field === 'height' && (record as Entry).type === 'line') continue;
    const bounded = boundedShapeField(field, value);
    if (bounded !== value) (copy ??= { ...(record as Entry) })[field] = bounded;
  }
  return (copy ?? record) as T;
}

const MIB = 1024 * 1024;

/** The refusal of a file of `bytes` bytes, or null when it may be read. */
export function designFileSizeRefusal(bytes: number): string | null {
  if (!(bytes > MAX_DESIGN_FILE_BYTES)) return null;
  return `The design file is too large: ${(bytes / MIB).toFixed(1)} MB. A design file can be at most ${MAX_DESIGN_FILE_BYTES / MIB} MB.`;
}

/** The refusal of a design of `count` shapes (entries, before they are checked), or null. */
export function shapeCountRefusal(count: number): string | null {
  if (count <= MAX_DESIGN_SHAPES) return null;
  return `The design has too many shapes: ${count}. A design can hold at most ${MAX_DESIGN_SHAPES} shapes.`;
}

type Entry = Record<string, unknown>;

const isObject = (value: unknown): value is Entry => typeof value === 'object' && value !== null && !Array.isArray(value);

/** What a walk through the file has counted so far. */
interface Tally {
  texts: number;
}

function textRefusal(text: string, owner: Entry | null, key: string | null, tally: Tally): string | null {
  if (owner?.type === 'image' && key === 'src') return null;
  if (owner?.type === 'barcode' && key === 'text' && text.length > MAX_BARCODE_TEXT_LENGTH) {
    return `The design holds a barcode value of ${text.length} characters. A barcode value can have at most ${MAX_BARCODE_TEXT_LENGTH} characters.`;
  }
  if (text.length > MAX_TEXT_LENGTH) {
    return `The design holds a text of ${text.length} characters. A text can have at most ${MAX_TEXT_LENGTH} characters.`;
  }
  // A shape's text: a record with a kind.
  if (key === 'text' && typeof owner?.type === 'string') {
    tally.texts += text.length;
    if (tally.texts > MAX_TOTAL_TEXT_LENGTH) {
      return `The texts of the design have more than ${MAX_TOTAL_TEXT_LENGTH} characters in all. A design can hold at most ${MAX_TOTAL_TEXT_LENGTH}.`;
    }
  }
  return null;
}

/**
 * The refusal of a parsed file for its first text, list or nesting past its bound, or null. Looks at
 * every value once, keys included, without recursion (a file may nest deeper than the stack goes);
 * `depth` is the level of `parsed` itself (1 for a file).
 */
export function designContentRefusal(parsed: unknown, depth = 1): string | null {
  const tally: Tally = { texts: 0 };
  const pending: unknown[] = [parsed];
  // The level of each pending value, side by side with it.
  const levels: number[] = [depth];
  while (pending.length > 0) {
    const value = pending.pop();
    const level = levels.pop() as number;
    if (typeof value === 'object' && value !== null && level > MAX_NESTING_DEPTH) return nestingRefusal();
    if (Array.isArray(value)) {
      if (value.length > MAX_LIST_VALUES) return listRefusal(value.length);
      for (const item of value) {
        if (typeof item === 'string') {
          const refusal = textRefusal(item, null, null, tally);
          if (refusal) return refusal;
        } else if (typeof item === 'object' && item !== null) {
          pending.push(item);
          levels.push(level + 1);
        }
      }
    } else if (isObject(value)) {
      for (const key of Object.keys(value)) {
        const keyRefusal = textRefusal(key, null, null, tally);
        if (keyRefusal) return keyRefusal;
        const item = value[key];
        if (typeof item === 'string') {
          const refusal = textRefusal(item, value, key, tally);
          if (refusal) return refusal;
        } else if (typeof item === 'object' && item !== null) {
          pending.push(item);
          levels.push(level + 1);
        }
      }
    }
  }
  return null;
}

const nestingRefusal = () =>
  `The design holds a value nested more than ${MAX_NESTING_DEPTH} levels deep. A value can be nested at most ${MAX_NESTING_DEPTH} levels deep.`;

const listRefusal = (length: number) =>
  `The design holds a list (an outline's points, a dash pattern) of ${length} values. A list can have at most ${MAX_LIST_VALUES} values.`;

/**
 * A wave path text's point per pixel of width counts four times: its letters are laid along the
 * path point by point too (62 waves 4,000 px wide held the page 2.1 s, 694 wavy circles of as many
 * corners 0.8 s).
 */
const WAVE_POINT_WEIGHT = 4;

/**
 * What a dash of an outline weighs, in corners, by the outline's width. Each dash is stroked on its
 * own, so a dashed outline costs by its dashes, and most at the 600 dpi of prints and exports, where
 * a dash of a wide outline has long ends: 2,000 squares as wide as a 100 mm label, dashed at the
 * slider's 1 px, held the print 2.5 s (1.5 million dashes), 10.5 s at 20 px wide, against 0.8 s
 * undashed (native/bench/bench_designs.py dashed-2000-inside, at a load of about one per core); at
 * the bound, 1,355 of them 1 px wide or 248 of them 20 px wide print in 1.1 s (at a load of 3 on 8
 * cores).
 */
const dashWeight = (strokeWidth: number) => (3 + strokeWidth) / 16;

/**
 * The length of a glyph's outline, in font sizes: a generous mean over letters and digits. Every
 * character of a text counts, also those its box cuts off, since fitting the box shows them all (five
 * texts of 10,000 characters at 6 px over a 100 × 150 mm label, dashed, weigh 150,000 and print in
 * 0.4 s).
 */
const GLYPH_OUTLINE = 4;

const KINDS_WITH_OUTLINES: ReadonlySet<unknown> = new Set(['line', 'geometry', 'rectangle', 'circle', 'polygon', 'text', 'path-text']);

const positive = (value: unknown) => (typeof value === 'number' && value > 0 ? value : 0);

/** The length of a closed outline through flat x0, y0, x1, y1, ... points. */
function closedLength(points: readonly number[]): number {
  const values = points.length - (points.length % 2);
  let length = 0;
  for (let i = 0; values >= 4 && i < values; i += 2) {
    const j = (i + 2) % values;
    const step = Math.hypot(points[j] - points[i], points[j + 1] - points[i + 1]);
    if (Number.isFinite(step)) length += step;
  }
  return length;
}

/** The length of the outline a shape strokes, in px, as its renderer draws it (text: its glyphs'). */
function outlineLength(shape: Entry): number {
  const width = Math.max(0, positive(shape.width) - positive(shape.strokeWidth));
  const height = Math.max(0, positive(shape.height) - positive(shape.strokeWidth));
  switch (shape.type) {
    case 'line':
      return width;
    case 'rectangle':
      return 2 * (width + height);
    case 'circle': {
      // Ramanujan's perimeter of the ellipse filling the box.
      const [a, b] = [width / 2, height / 2];
      return Math.PI * (3 * (a + b) - Math.sqrt((3 * a + b) * (a + 3 * b)));
    }
    case 'polygon':
      return closedLength(fitPointsToBox(regularPolygonPoints(Math.min(positive(shape.sides), MAX_LIST_VALUES), 100, 100), width, height));
    case 'geometry':
      return Array.isArray(shape.points) ? closedLength(fitPointsToBox(shape.points.map(Number), width, height)) : 0;
    case 'text':
    case 'path-text':
      return typeof shape.text === 'string' ? shape.text.length * positive(shape.fontSize) * GLYPH_OUTLINE : 0;
    default:
      return 0;
  }
}

/**
 * The dashes along a shape's outline and its width, or null unless it is dashed and stroked. A
 * pattern of an odd count of values runs twice, as the canvas draws it; one with a value that is no
 * number or below 0 is not drawn at all. Missing fields are the kind's defaults, as drawn.
 */
export function outlineDashes(shape: unknown): { dashes: number; strokeWidth: number } | null {
  if (!isObject(shape) || !KINDS_WITH_OUTLINES.has(shape.type)) return null;
  const record: Entry = { ...getShapeDefaults(String(shape.type)), ...shape };
  const { strokeDash } = record;
  const strokeWidth = positive(record.strokeWidth);
  if (record.hasStrokeDash !== true || strokeWidth === 0 || !Array.isArray(strokeDash)) return null;
  if (!strokeDash.every((v) => typeof v === 'number' && Number.isFinite(v) && v >= 0)) return null;
  const pattern: number[] = strokeDash.length % 2 === 0 ? strokeDash : [...strokeDash, ...strokeDash];
  const period = pattern.reduce((sum, v) => sum + v, 0);
  if (!(period > 0)) return null;
  return { dashes: Math.ceil((outlineLength(record) / period) * (pattern.length / 2)), strokeWidth };
}

/**
 * What a shape's outline weighs, in corners: the corners it is drawn through, and its dashes by
 * `dashWeight`; 0 for the kinds whose outline costs the same at any size.
 */
export function outlinePoints(shape: unknown): number {
  if (!isObject(shape)) return 0;
  const { type } = shape;
  const dashed = outlineDashes(shape);
  const dashes = dashed ? dashed.dashes * dashWeight(dashed.strokeWidth) : 0;
  if (type === 'geometry') return dashes + (Array.isArray(shape.points) ? Math.floor(shape.points.length / 2) : 0);
  if (type === 'polygon') return dashes + (typeof shape.sides === 'number' && shape.sides > 0 ? Math.floor(shape.sides) : 0);
  if (type === 'path-text' && shape.pathStyle === 'wave') {
    return dashes + (typeof shape.width === 'number' && shape.width > 0 ? Math.ceil(shape.width) * WAVE_POINT_WEIGHT : 0);
  }
  return dashes;
}

/**
 * The fields an edit may pass a bound by on any shape: its texts and lists, what sets an outline's
 * corners or dashes, and a picture. An edit of none of them, nor of `SIZE_FIELDS`, cannot pass one.
 */
export const WEIGHED_FIELDS: readonly string[] = ['text', 'points', 'strokeDash', 'sides', 'pathStyle', 'hasStrokeDash', 'src'];

/** The fields an edit may pass the outlines' bound by on a shape whose outline grows with its size. */
export const SIZE_FIELDS: readonly string[] = ['width', 'height', 'strokeWidth', 'fontSize'];

/** Whether a shape's outline weighs more as it grows: a dashed one, a wave path text. */
export function outlineGrowsWithSize(shape: unknown): boolean {
  return isObject(shape) && (shape.hasStrokeDash === true || (shape.type === 'path-text' && shape.pathStyle === 'wave'));
}

/** The refusal of shape records (read, bounded) whose outlines weigh too much together, or null. */
export function outlineRefusal(records: readonly unknown[]): string | null {
  let total = 0;
  let dashed = false;
  for (const record of records) {
    total += outlinePoints(record);
    dashed ||= outlineDashes(record) !== null;
  }
  if (total <= MAX_OUTLINE_POINTS) return null;
  const dashes = dashed ? ', each dash counted as a part of one' : '';
  return `The outlines of the design have ${Math.ceil(total)} corners in all${dashes}. A design can hold at most ${MAX_OUTLINE_POINTS}.`;
}

/**
 * The refusal of a design the editor holds, by the bounds its file would be read with (apart from
 * the file's size, which only its text shows), or null: what an edit must not pass and an export
 * checks before it writes. Its values are weighed at the depth the document gives them.
 */
export function designRefusal(shapes: readonly unknown[]): string | null {
  return shapeCountRefusal(shapes.length) ?? designContentRefusal(shapes, SHAPE_LIST_DEPTH) ?? outlineRefusal(shapes) ?? pictureRefusal(shapes);
}
