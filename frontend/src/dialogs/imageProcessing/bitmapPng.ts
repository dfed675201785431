// The processed bitmap as a PNG data URL, encoded from its bytes as they stand. A canvas keeps its pixels
// with premultiplied alpha, so its own encoding writes every fully transparent pixel as (0, 0, 0, 0); the
// bitmap's transparent white (255, 255, 255, 0) survives only when the bytes are encoded directly.
//
// A bitmap of nothing but transparent white and opaque black, as the image steps leave it, is written with
// one bit per pixel over a palette of exactly those two colours: it decodes to the same RGBA values, and is
// encoded several times faster than its RGBA bytes and far smaller (bench/bitmap-png.mjs). Any other
// bitmap is written as its 8-bit RGBA bytes.

import { encode } from 'fast-png';
import { dataUrl } from '../../model/dataUrl';
import type { Bitmap } from './imageSteps';

/**
 * Index 0, the one a fresh row of bits holds, is transparent white. It must come first: the encoder lists
 * the alpha of the palette's non-opaque entries only, which PNG reads as those of its first entries.
 */
const INK_PALETTE: [number, number, number, number][] = [
  [255, 255, 255, 0],
  [0, 0, 0, 255],
];

/** One bit per pixel, 1 for ink, rows starting on a byte; null when a pixel is neither colour. */
function inkBits({ data, width, height }: Bitmap): Uint8Array | null {
  const stride = Math.ceil(width / 8);
  const bits = new Uint8Array(stride * height);
  for (let y = 0, i = 0; y < height; y++) {
    const row = y * stride;
    for (let x = 0; x < width; x++, i += 4) {
      const alpha = data[i + 3];
      const value = alpha === 0 ? 255 : alpha === 255 ? 0 : -1;
      if (value < 0 || data[i] !== value || data[i + 1] !== value || data[i + 2] !== value) return null;
      if (alpha) bits[row + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  return bits;
}

export function bitmapPngDataUrl(bitmap: Bitmap): string {
  const { data, width, height } = bitmap;
  const bits = inkBits(bitmap);
  const png = bits
    ? encode({ data: bits, width, height, depth: 1, channels: 1, palette: INK_PALETTE })
    : encode({ data, width, height, depth: 8, channels: 4 });
  return dataUrl('image/png', png);
}
