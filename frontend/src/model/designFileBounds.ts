// The bounds of a design file that the library imports. Each lies well beyond any real label, so that
// no design a user made is refused, and well below what would hold up the page: a file past one is
// refused, with the message below, before anything of the open design is replaced. They are checked
// in steps, each before the work that it bounds: the file's size before it is read, the shape count
// before any shape is looked at, the texts and lists before any shape is made.

/**
 * 32 MiB. The only large part of a real design is its pictures: an image processed for the largest
 * label (200 mm, 3780 px across) is at most a few megabytes as a PNG data URL, so a label with
 * several of them stays well under this; the text of a larger file alone takes the page a while.
 */
export const MAX_DESIGN_FILE_BYTES = 32 * 1024 * 1024;

/**
 * 1,000 shapes: on the largest label (200 × 200 mm) that is a shape per 6 × 6 mm. The canvas draws a
 * design of many shapes in steps, so that even this many keeps the page answering.
 */
export const MAX_DESIGN_SHAPES = 1000;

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

/** 10,000 values in any list (an outline's points, a dash pattern): the gallery's outlines have under 200. */
export const MAX_LIST_LENGTH = 10_000;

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

function textRefusal(text: string, owner: Entry | null, key: string | null): string | null {
  if (owner?.type === 'image' && key === 'src') return null;
  if (owner?.type === 'barcode' && key === 'text') {
    if (text.length <= MAX_BARCODE_TEXT_LENGTH) return null;
    return `The design holds a barcode value of ${text.length} characters. A barcode value can have at most ${MAX_BARCODE_TEXT_LENGTH} characters.`;
  }
  if (text.length <= MAX_TEXT_LENGTH) return null;
  return `The design holds a text of ${text.length} characters. A text can have at most ${MAX_TEXT_LENGTH} characters.`;
}

/**
 * The refusal of a parsed file for its first text or list past its bound, or null. Looks at every
 * value once, keys included, without recursion (a file may nest deeper than the stack goes).
 */
export function designContentRefusal(parsed: unknown): string | null {
  const pending: unknown[] = [parsed];
  while (pending.length > 0) {
    const value = pending.pop();
    if (Array.isArray(value)) {
      if (value.length > MAX_LIST_LENGTH) {
        return `The design holds a list of ${value.length} values. A list can have at most ${MAX_LIST_LENGTH} values.`;
      }
      for (const item of value) {
        if (typeof item === 'string') {
          const refusal = textRefusal(item, null, null);
          if (refusal) return refusal;
        } else if (typeof item === 'object' && item !== null) {
          pending.push(item);
        }
      }
    } else if (isObject(value)) {
      for (const key of Object.keys(value)) {
        const keyRefusal = textRefusal(key, null, null);
        if (keyRefusal) return keyRefusal;
        const item = value[key];
        if (typeof item === 'string') {
          const refusal = textRefusal(item, value, key);
          if (refusal) return refusal;
        } else if (typeof item === 'object' && item !== null) {
          pending.push(item);
        }
      }
    }
  }
  return null;
}
