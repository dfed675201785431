// The image steps of the image processing dialog as plain functions over RGBA bytes and rectangles:
// the working bitmap's size, the crop in source pixels, threshold, edge smoothing and trimming. The
// dialog's canvas code only draws and reads back; every rule that decides a pixel or a size is here.

import { MAX_PICTURE_PIXELS } from '../../model/pictureBounds';

export interface Size {
  width: number;
  height: number;
}

export interface Rect extends Size {
  x: number;
  y: number;
}

/** A bitmap as the canvas reads it back: 4 bytes (R, G, B, A) per pixel, rows top to bottom. */
export interface Bitmap extends Size {
  data: Uint8ClampedArray<ArrayBuffer>;
}

/** How many bitmap pixels per design pixel of the label's shorter side. */
export const PIXELS_PER_LABEL_PIXEL = 5;

/**
 * The working bitmap for an input picture: its longer side is 5 × the label's shorter side (design px),
 * proportions kept, fractions dropped, at least 1 px either way. Bounding the longer side (not the width)
 * keeps a tall narrow picture from asking for a bitmap many times the label's size.
 */
export function workingBitmapSize(input: Size, label: Size): Size {
  const bound = PIXELS_PER_LABEL_PIXEL * Math.min(label.width, label.height);
  const k = bound / Math.max(input.width, input.height);
  return { width: Math.max(1, Math.floor(input.width * k)), height: Math.max(1, Math.floor(input.height * k)) };
}

/** A size with its longer side `side` long, proportions kept, fractions dropped, at least 1 px either way. */
function withLongerSide(size: Size, side: number): Size {
  const k = side / Math.max(size.width, size.height);
  return { width: Math.max(1, Math.floor(size.width * k)), height: Math.max(1, Math.floor(size.height * k)) };
}

/**
 * The longer side of the copy the crop view shows of a larger picture: it shows one at most 370 × 300
 * px, so this is sharp at twice that. WebKit paints a picture of more than 32,000,000 pixels by
 * decoding it again for each frame (the crop's moving dashes make one every few milliseconds), and one
 * shown at all keeps a second decoded copy of it.
 */
export const VIEW_COPY_SIDE = 1024;

/**
 * The size of the copy the crop view shows of a picture; null when it shows the picture itself. An SVG
 * is always shown from one: one with a view box and no size of its own has no width the view can lay
 * out, and a copy is drawn once, where the SVG would be drawn again for each frame.
 */
export function viewCopySize(natural: Size, vector = false): Size | null {
  return vector || Math.max(natural.width, natural.height) > VIEW_COPY_SIDE ? withLongerSide(natural, VIEW_COPY_SIDE) : null;
}

/** How many times smaller than the picture a crop may be, each way, and still have its bitmap made at full resolution from the copy below. */
export const CROP_RESERVE = 4;

/**
 * The size of the copy processing works on of a picture of more pixels than a design's picture may
 * have (a camera's photo): the picture scaled once to what the label's bitmap needs of it, a crop to a
 * quarter of each side included, never larger than the picture nor than a design's picture. Null for
 * any other picture, which processing draws from as it is.
 */
export function sourceCopySize(natural: Size, label: Size): Size | null {
  const pixels = natural.width * natural.height;
  if (pixels <= MAX_PICTURE_PIXELS) return null;
  const needed = CROP_RESERVE * PIXELS_PER_LABEL_PIXEL * Math.min(label.width, label.height);
  const within = Math.floor(Math.max(natural.width, natural.height) * Math.sqrt(MAX_PICTURE_PIXELS / pixels));
  return withLongerSide(natural, Math.min(needed, within));
}

/** The initial crop: 80 % × 80 % centred, in displayed pixels; null when the picture shows at no size. */
export function centredCrop(displayed: Size): Rect | null {
  const crop = {
    x: Math.round(displayed.width * 0.1),
    y: Math.round(displayed.height * 0.1),
    width: Math.round(displayed.width * 0.8),
    height: Math.round(displayed.height * 0.8),
  };
  return crop.width > 0 && crop.height > 0 ? crop : null;
}

/**
 * A crop in displayed pixels as a rectangle of the source picture, and the size of the cut it makes
 * (fractions dropped). Null when the cut would be less than one source pixel either way.
 */
export function sourceCut(crop: Rect, natural: Size, displayed: Size): { rect: Rect; size: Size } | null {
  const kx = natural.width / displayed.width;
  const ky = natural.height / displayed.height;
  const rect = { x: crop.x * kx, y: crop.y * ky, width: crop.width * kx, height: crop.height * ky };
  const size = { width: Math.floor(rect.width), height: Math.floor(rect.height) };
  if (!(size.width >= 1 && size.height >= 1)) return null;
  return { rect, size };
}

const WHITE = [255, 255, 255, 0] as const;
const BLACK = [0, 0, 0, 255] as const;

function paint(data: Uint8ClampedArray<ArrayBuffer>, i: number, white: boolean) {
  const [r, g, b, a] = white ? WHITE : BLACK;
  data[i] = r;
  data[i + 1] = g;
  data[i + 2] = b;
  data[i + 3] = a;
}

/**
 * Every pixel becomes transparent white or opaque black, in place: white when its luma (255 for a fully
 * transparent pixel) is at least the threshold, swapped by `invert`.
 */
export function applyThreshold(bitmap: Bitmap, threshold: number, invert: boolean): void {
  const { data } = bitmap;
  for (let i = 0; i < data.length; i += 4) {
    const luma = data[i + 3] === 0 ? 255 : 0.3 * data[i] + 0.59 * data[i + 1] + 0.11 * data[i + 2];
    paint(data, i, luma >= threshold !== invert);
  }
}

/**
 * Rounds ragged edges, in place: each pixel takes the mean red of its 3 × 3 neighbourhood inside the
 * bitmap (all means taken before any pixel changes) and is white when that is at least 0.8 × threshold.
 * Expects a thresholded bitmap, where red is 255 for white and 0 for black.
 */
export function smoothEdges(bitmap: Bitmap, threshold: number): void {
  const { data, width, height } = bitmap;
  const means = new Float32Array(width * height);
  for (let y = 0; y < height; y++) {
    const top = Math.max(0, y - 1);
    const bottom = Math.min(height - 1, y + 1);
    for (let x = 0; x < width; x++) {
      const left = Math.max(0, x - 1);
      const right = Math.min(width - 1, x + 1);
      let sum = 0;
      for (let ny = top; ny <= bottom; ny++) {
        for (let nx = left; nx <= right; nx++) sum += data[(ny * width + nx) * 4];
      }
      means[y * width + x] = sum / ((bottom - top + 1) * (right - left + 1));
    }
  }
  const cut = 0.8 * threshold;
  for (let p = 0; p < means.length; p++) paint(data, p * 4, means[p] >= cut);
}

/** The smallest rectangle holding every black (opaque) pixel; null when there is none. */
export function inkBounds(bitmap: Bitmap): Rect | null {
  const { data, width, height } = bitmap;
  let left = width;
  let right = -1;
  let top = height;
  let bottom = -1;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (data[(y * width + x) * 4 + 3] === 0) continue;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      bottom = y;
    }
  }
  return right < 0 ? null : { x: left, y: top, width: right - left + 1, height: bottom - top + 1 };
}

/** The bitmap cut to its ink; a bitmap without ink is answered as it is. */
export function trimWhitespace(bitmap: Bitmap): Bitmap {
  const bounds = inkBounds(bitmap);
  if (!bounds || (bounds.width === bitmap.width && bounds.height === bitmap.height)) return bitmap;
  const data = new Uint8ClampedArray(bounds.width * bounds.height * 4);
  for (let row = 0; row < bounds.height; row++) {
    const from = ((bounds.y + row) * bitmap.width + bounds.x) * 4;
    data.set(bitmap.data.subarray(from, from + bounds.width * 4), row * bounds.width * 4);
  }
  return { data, width: bounds.width, height: bounds.height };
}

/** The added shape's size: the bitmap's longer side becomes `longSide` design px, the other in proportion. */
export function shapeSizeFor(bitmap: Size, longSide: number): Size {
  return bitmap.width > bitmap.height
    ? { width: longSide, height: (longSide * bitmap.height) / bitmap.width }
    : { width: (longSide * bitmap.width) / bitmap.height, height: longSide };
}
