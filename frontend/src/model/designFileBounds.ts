// The bounds of a design file that the library imports. Each lies well beyond any real label, so that
// no design a user made is refused, and well below what would hold up the page: a file past one is
// refused, with the message below, before anything of the open design is replaced. They are checked
// in steps, each before the work that it bounds: the file's size before it is read, the shape count
// before any shape is looked at, the texts and lists before any shape is made. Within them an import
// holds up the page for well under a second (native/bench/import_stall.py measures it).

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
 * 30,000 values in all lists together (outline points, dash patterns, the lists of shapes): the
 * gallery's most detailed outline has 720, so this is some forty of them, and a thousand shapes with
 * dashes hold 3,000. A long outline is slow to fill (one of 100,000 values held the page for 1.5 s).
 */
export const MAX_LIST_VALUES = 30_000;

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
  listValues: number;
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
 * The refusal of a parsed file for its first text or list past its bound, or null. Looks at every
 * value once, keys included, without recursion (a file may nest deeper than the stack goes).
 */
export function designContentRefusal(parsed: unknown): string | null {
  const tally: Tally = { texts: 0, listValues: 0 };
  const pending: unknown[] = [parsed];
  while (pending.length > 0) {
    const value = pending.pop();
    if (Array.isArray(value)) {
      tally.listValues += value.length;
      if (tally.listValues > MAX_LIST_VALUES) {
        return `The lists of the design (outline points, dash patterns) hold more than ${MAX_LIST_VALUES} values in all. A design can hold at most ${MAX_LIST_VALUES}.`;
      }
      for (const item of value) {
        if (typeof item === 'string') {
          const refusal = textRefusal(item, null, null, tally);
          if (refusal) return refusal;
        } else if (typeof item === 'object' && item !== null) {
          pending.push(item);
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
        }
      }
    }
  }
  return null;
}
