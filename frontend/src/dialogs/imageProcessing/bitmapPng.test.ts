import { convertIndexedToRgb, decode } from 'fast-png';
import { describe, expect, it } from 'vitest';
import { bitmapPngDataUrl } from './bitmapPng';
import type { Bitmap } from './imageSteps';

const CLEAR = [255, 255, 255, 0];
const INK = [0, 0, 0, 255];

/** A bitmap from rows of pixels. */
function bitmap(rows: number[][][]): Bitmap {
  return { width: rows[0].length, height: rows.length, data: new Uint8ClampedArray(rows.flat(2)) };
}

/** The RGBA bytes a PNG data URL decodes to, colour under transparency included. */
function decoded(url: string): { width: number; height: number; rgba: number[] } {
  expect(url.startsWith('data:image/png;base64,')).toBe(true);
  const png = decode(Uint8Array.from(atob(url.slice(url.indexOf(',') + 1)), (c) => c.charCodeAt(0)));
  return { width: png.width, height: png.height, rgba: [...(png.palette ? convertIndexedToRgb(png) : png.data)] };
}

describe('bitmapPngDataUrl', () => {
  // Ten pixels a row, so that a row of bits runs into a second byte.
  const inkRow = (ink: number[]) => Array.from({ length: 10 }, (_, x) => (ink.includes(x) ? INK : CLEAR));
  it.each<[string, number[][][]]>([
    ['ink on transparent white', [inkRow([0, 7, 8]), inkRow([9]), inkRow([])]],
    ['all transparent white', [inkRow([]), inkRow([])]],
    ['all ink', [inkRow([0, 1, 2, 3, 4, 5, 6, 7, 8, 9])]],
    ['one pixel', [[INK]]],
    ['other colours beside them, as RGBA', [[CLEAR, INK, [0, 0, 0, 0], [255, 0, 0, 128]]]],
  ])('%s: decodes to the very same pixels', (_, rows) => {
    const picture = bitmap(rows);
    expect(decoded(bitmapPngDataUrl(picture))).toEqual({ width: picture.width, height: picture.height, rgba: [...picture.data] });
  });
});
