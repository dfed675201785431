// Whether a chosen picture file may be decoded: its header is read first, since the web view decodes a
// picture whole (a 17 KB PNG declaring 10000 × 10000 pixels takes 400 MB and more), and only a picture
// of a size read and within its bound is decoded (see model/pictureBounds.ts).

import { isDecodable, MAX_PICTURE_PIXELS } from '../../model/pictureBounds';
import { arrayBytes, pictureSize, READ_PICTURE_FORMATS } from '../../model/pictureSize';

/** The first read: a header, and the metadata a photo holds before it, lie in the first kilobytes. */
const FIRST_READ_BYTES = 64 * 1024;
/** How far a header is looked for at most (a JPEG's frame header may follow large metadata). */
const HEADER_READ_BYTES = 16 * 1024 * 1024;

const sizeOfBytes = async (file: Blob, bytes: number) => pictureSize(arrayBytes(new Uint8Array(await file.slice(0, bytes).arrayBuffer())));

/** Why `file` is not decoded, as the dialog says it, or null when it may be. */
export async function chosenPictureRefusal(file: Blob): Promise<string | null> {
  let size = await sizeOfBytes(file, FIRST_READ_BYTES);
  if (!size && file.size > FIRST_READ_BYTES) size = await sizeOfBytes(file, HEADER_READ_BYTES);
  if (!size) return `This file could not be read as a picture. The editor takes ${READ_PICTURE_FORMATS} pictures.`;
  // The picture itself is not kept: the dialog makes a bitmap of the label's size from it.
  if (isDecodable(size)) return null;
  return `This picture has ${size.width} × ${size.height} pixels. A picture can have at most ${MAX_PICTURE_PIXELS} pixels.`;
}
