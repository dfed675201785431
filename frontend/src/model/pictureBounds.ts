// The bounds of a design's pictures, weighed by the size each declares in its header (pictureSize.ts),
// not by its data: the web view decodes a picture whole, four bytes a pixel, however few bytes hold
// it (a white PNG of 17 KB declaring 10000 × 10000 pixels took the web process past 3 GB). A picture
// the editor makes is at most 5 × the label's shorter side across (3,780 px on the largest label), and
// the largest label at 600 dpi is 4,724 px a side; the bounds lie far beyond both. Checked with the
// other bounds of a design (designFileBounds.ts), wherever a design is read or edited; a picture past
// one is refused, with the message below, before anything of the open design is replaced.

import { dataUrlPictureSize, type PictureSize } from './pictureSize';

/**
 * 36,000,000 pixels for one picture (6,000 × 6,000): 1.6 times the largest label at 600 dpi (4,724²)
 * and 2.5 times the largest picture the editor makes. Decoded, it takes the web process 140 MB (a
 * white PNG of 6,000² imported took it to 390 MB, one of 10,000² to 630 MB, twenty of 4,724² to 2 GB,
 * each tinted one far more). The web view decodes a picture on a thread of its own before the canvas
 * draws it (useBitmap.ts), so that what a format costs to decode does not hold up the main window: at
 * this bound an import held it 0.10-0.40 s in every format (PNG, JPEG, WebP lossy, lossless and with
 * alpha, GIF, BMP; flat, and photos of up to 12 MB, most of it then the reading of the design file;
 * native/bench/import_stall.py at a load of 2-3 on 8 cores), where drawn on the page's thread it took
 * 0.45-2.2 s, a WebP with alpha the slowest. The web view decodes no icon whose image is larger than
 * its directory says (256 px a side at most), nor an AVIF this large.
 */
export const MAX_PICTURE_PIXELS = 36_000_000;

/**
 * 72,000,000 pixels in all pictures together, each shape's counted (copies of one picture are decoded
 * one by one): two of the largest pictures, three times the largest label covered at 600 dpi, or 450
 * pictures the editor makes for a 60 × 30 mm label (566 × 283 px). At this bound an import held up the
 * main window 0.11-0.36 s in every format (0.9-3.9 s drawn on the page's thread), the two pictures
 * decoding at once: two WebPs with alpha took the web process to 1.1 GB at the peak (0.84 GB before).
 */
export const MAX_TOTAL_PICTURE_PIXELS = 72_000_000;

/**
 * 10,000 pixels a side for a picture of a design: the most a shape's `originalWidth` and
 * `originalHeight` hold, the size its crop edges count in.
 */
export const MAX_PICTURE_SIDE = 10_000;

type Entry = Record<string, unknown>;

const isObject = (value: unknown): value is Entry => typeof value === 'object' && value !== null && !Array.isArray(value);

/** The size of a shape's picture: only an image's `src` is ever drawn; null when none can be read. */
function shapePictureSize(shape: unknown): PictureSize | null {
  return isObject(shape) && shape.type === 'image' && typeof shape.src === 'string' ? dataUrlPictureSize(shape.src) : null;
}

const pixels = ({ width, height }: PictureSize) => width * height;

/** Whether a picture of this size may be decoded at all. */
export const isDecodable = (size: PictureSize) => pixels(size) <= MAX_PICTURE_PIXELS;

/** Whether a design may hold a picture of this size. */
export const isWithinPictureBound = (size: PictureSize) =>
  isDecodable(size) && size.width <= MAX_PICTURE_SIDE && size.height <= MAX_PICTURE_SIDE;

/** The refusal of one picture past its bound, or null. */
export function pictureSizeRefusal(size: PictureSize): string | null {
  if (isWithinPictureBound(size)) return null;
  return `The design holds a picture of ${size.width} × ${size.height} pixels. A picture can have at most ${MAX_PICTURE_PIXELS} pixels, and ${MAX_PICTURE_SIDE} a side.`;
}

/**
 * The refusal of shape records whose pictures are too large, one by one or together, or null. A
 * picture whose size cannot be read is no refusal: it is never decoded (`drawablePicture`), and the
 * shape shows its placeholder.
 */
export function pictureRefusal(records: readonly unknown[]): string | null {
  let total = 0;
  for (const record of records) {
    const size = shapePictureSize(record);
    if (!size) continue;
    const refusal = pictureSizeRefusal(size);
    if (refusal) return refusal;
    total += pixels(size);
    if (total > MAX_TOTAL_PICTURE_PIXELS) {
      return `The pictures of the design have more than ${MAX_TOTAL_PICTURE_PIXELS} pixels in all. A design can hold at most ${MAX_TOTAL_PICTURE_PIXELS}.`;
    }
  }
  return null;
}

/**
 * True when a view may hand `url` to the web view to decode: a data URL of a picture whose size is
 * read and within its bound. Whatever way a picture came in, nothing else is decoded.
 */
export function drawablePicture(url: string): boolean {
  const size = dataUrlPictureSize(url);
  return size !== null && isWithinPictureBound(size);
}
