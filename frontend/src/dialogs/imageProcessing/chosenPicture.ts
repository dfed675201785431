// Whether a chosen picture file may be decoded: its header is read first, since the web view decodes a
// picture whole (a 17 KB PNG declaring 10000 × 10000 pixels takes 400 MB and more), and only a picture
// of a size read and within its bound is decoded. An SVG file is read as text and weighed with the
// pictures it embeds (svgPicture.ts).

import { isDecodable, MAX_PICTURE_PIXELS } from '../../model/pictureBounds';
import { arrayBytes, pictureSize, READ_PICTURE_FORMATS, type PictureSize } from '../../model/pictureSize';
import { weighSvg } from './svgPicture';

/**
 * 64,000,000 pixels for a chosen picture: above the 36,000,000 of a design's picture, for the dialog
 * keeps only a bitmap of the label's size from it. Phone cameras take photos of 48 and 50 megapixels
 * (8000 × 6000, 8160 × 6120). A picture past a design's bound is decoded once, drawn into the copies
 * the dialog works on (pictureCopies.ts), and let go; in the main window a photo of 48 MP costs the
 * page some 0.3 s of stalls and the web process 200 MB for a moment (native/bench/image_dialog.py).
 */
export const MAX_CHOSEN_PICTURE_PIXELS = 64_000_000;

/** The first read: a header, and the metadata a photo holds before it, lie in the first kilobytes. */
const FIRST_READ_BYTES = 64 * 1024;
/** How far a header is looked for at most (a JPEG's frame header may follow large metadata). */
const HEADER_READ_BYTES = 16 * 1024 * 1024;
/** The most of an SVG file read: a drawing of this much text takes the web view a second to show. */
export const MAX_SVG_BYTES = 4 * 1024 * 1024;

export const NOT_A_PICTURE = `This file could not be read as a picture. The editor takes ${READ_PICTURE_FORMATS} pictures and SVG drawings.`;

/** What kind of picture a chosen file is: an SVG, or one that has no transparent pixels (a JPEG). */
export interface PictureKind {
  vector: boolean;
  opaque: boolean;
}

/** A chosen file weighed: why it is not decoded, or the size it declares and its kind. */
export type ChosenPicture = { refusal: string } | ({ size: PictureSize } & PictureKind);

const bytesOf = async (file: Blob, bytes: number) => new Uint8Array(await file.slice(0, bytes).arrayBuffer());

/** Whether bytes begin as markup does: after a byte order mark and blanks, a "<". */
const isMarkup = (bytes: Uint8Array) => /^(\ufeff)?[\t\n\r ]*</.test(new TextDecoder().decode(bytes.subarray(0, 256)));

/** The refusal of a decoded size past its kind's bound, or null. */
export function sizeRefusal({ width, height }: PictureSize, vector: boolean): string | null {
  const pixels = width * height;
  if (vector) return isDecodable({ width, height }) ? null : `This picture has ${width} × ${height} pixels. An SVG picture can have at most ${MAX_PICTURE_PIXELS} pixels.`;
  return pixels <= MAX_CHOSEN_PICTURE_PIXELS ? null : `This picture has ${width} × ${height} pixels. A picture can have at most ${MAX_CHOSEN_PICTURE_PIXELS} pixels.`;
}

async function weighSvgFile(file: Blob): Promise<ChosenPicture> {
  if (file.size > MAX_SVG_BYTES) return { refusal: `This SVG file has more than ${MAX_SVG_BYTES / 1024 / 1024} MB. The editor takes SVG files of at most that.` };
  const weighed = weighSvg(new TextDecoder().decode(await bytesOf(file, MAX_SVG_BYTES)));
  if ('refusal' in weighed) return weighed;
  const refusal = sizeRefusal(weighed.size, true);
  return refusal ? { refusal } : { size: weighed.size, vector: true, opaque: false };
}

/** Why `file` is not decoded, as the dialog says it, or its size. */
export async function weighChosenPicture(file: Blob): Promise<ChosenPicture> {
  const first = await bytesOf(file, FIRST_READ_BYTES);
  let size = pictureSize(arrayBytes(first));
  if (!size && isMarkup(first)) return weighSvgFile(file);
  if (!size && file.size > FIRST_READ_BYTES) size = pictureSize(arrayBytes(await bytesOf(file, HEADER_READ_BYTES)));
  if (!size) return { refusal: NOT_A_PICTURE };
  // The picture itself is not kept: the dialog makes a bitmap of the label's size from it.
  const refusal = sizeRefusal(size, false);
  return refusal ? { refusal } : { size, vector: false, opaque: first[0] === 0xff && first[1] === 0xd8 };
}
