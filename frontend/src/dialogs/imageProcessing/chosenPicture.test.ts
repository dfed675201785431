import { describe, expect, it } from 'vitest';
import { jpegHeader, pngHeader } from '../../model/testPictures';
import { chosenPictureRefusal } from './chosenPicture';

/** A file of these bytes that notes how far each read reached (jsdom's Blob reads no bytes). */
function fileOf(bytes: number[], size = bytes.length) {
  const reads: number[] = [];
  const data = new Uint8Array(size);
  data.set(bytes);
  const file = {
    size,
    slice: (start: number, end: number) => {
      reads.push(Math.min(end, size));
      return { arrayBuffer: async () => data.slice(start, end).buffer };
    },
  };
  return { file: file as unknown as Blob, reads };
}

const UNREAD = 'This file could not be read as a picture. The editor takes PNG, JPEG, GIF, WebP, BMP, ICO or AVIF pictures.';

describe('chosenPictureRefusal', () => {
  it.each<[string, number[], number, string | null, number[]]>([
    ['a photo within the bound, from its first kilobytes', jpegHeader(6000, 4000), 30_000_000, null, [65_536]],
    ['a white PNG of 17 KB declaring 10000²', pngHeader(10_000, 10_000), 17_000, 'This picture has 10000 × 10000 pixels. A picture can have at most 36000000 pixels.', [17_000]],
    // Only a bitmap of the label's size is made from it.
    ['a panorama longer than a picture of a design may be', jpegHeader(20_000, 1000), 5_000_000, null, [65_536]],
    ['a JPEG whose frame header follows 200 KB of metadata', jpegHeader(4000, 3000, { segments: [1, 2, 3, 4].map(() => [0xe2, new Array(60_000).fill(0)]) }), 1_000_000, null, [65_536, 1_000_000]],
    ['an SVG, whose size is not read', Array.from('<svg xmlns="http://www.w3.org/2000/svg"/>', (c) => c.charCodeAt(0)), 100, UNREAD, [100]],
    ['a file of no picture, looked into up to 16 MB', [1, 2, 3], 40_000_000, UNREAD, [65_536, 16_777_216]],
  ])('%s', async (_name, bytes, size, refusal, reads) => {
    const chosen = fileOf(bytes, size);
    await expect(chosenPictureRefusal(chosen.file)).resolves.toBe(refusal);
    expect(chosen.reads).toEqual(reads);
  });
});
