import { describe, expect, it } from 'vitest';
import { jpegHeader, pngDataUrl, pngHeader } from '../../model/testPictures';
import { weighChosenPicture } from './chosenPicture';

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

const UNREAD = { refusal: 'This file could not be read as a picture. The editor takes PNG, JPEG, GIF, WebP, BMP, ICO or AVIF pictures and SVG drawings.' };
const text = (markup: string) => Array.from(new TextEncoder().encode(markup));
const LOGO = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 40"><rect width="120" height="40"/></svg>';
const SVG_LOGO = text(`<?xml version="1.0"?>\n${LOGO}`);
const SVG_TOO_LARGE = text('\ufeff <svg xmlns="http://www.w3.org/2000/svg" width="10000" height="3601"/>');
const SVG_HOLDING_TOO_LARGE = text(`<svg xmlns="http://www.w3.org/2000/svg"><image href="${pngDataUrl(6000, 6001)}"/></svg>`);
const PAGE = text('<html><body>a page</body></html>');

describe('weighChosenPicture', () => {
  it.each<[string, number[], number, object, number[]]>([
    ['a photo within the bound, from its first kilobytes', jpegHeader(6000, 4000), 30_000_000, { size: { width: 6000, height: 4000 }, vector: false, opaque: true }, [65_536]],
    // Only a bitmap of the label's size is made from a chosen picture.
    ['a phone photo of 48 MP', jpegHeader(8000, 6000), 12_000_000, { size: { width: 8000, height: 6000 }, vector: false, opaque: true }, [65_536]],
    ['one of 50 MP', jpegHeader(8160, 6120), 12_000_000, { size: { width: 8160, height: 6120 }, vector: false, opaque: true }, [65_536]],
    ['a PNG, which may have transparent pixels', pngHeader(3000, 2000), 50_000, { size: { width: 3000, height: 2000 }, vector: false, opaque: false }, [50_000]],
    ['a panorama longer than a picture of a design may be', jpegHeader(20_000, 1000), 5_000_000, { size: { width: 20_000, height: 1000 }, vector: false, opaque: true }, [65_536]],
    ['one of 200 MP', jpegHeader(16_320, 12_240), 40_000_000, { refusal: 'This picture has 16320 × 12240 pixels. A picture can have at most 64000000 pixels.' }, [65_536]],
    ['a white PNG of 17 KB declaring 10000²', pngHeader(10_000, 10_000), 17_000, { refusal: 'This picture has 10000 × 10000 pixels. A picture can have at most 64000000 pixels.' }, [17_000]],
    ['a JPEG whose frame header follows 200 KB of metadata', jpegHeader(4000, 3000, { segments: [1, 2, 3, 4].map(() => [0xe2, new Array(60_000).fill(0)]) }), 1_000_000,
      { size: { width: 4000, height: 3000 }, vector: false, opaque: true }, [65_536, 1_000_000]],
    ['an SVG logo, read whole', SVG_LOGO, SVG_LOGO.length, { size: { width: 120, height: 40 }, vector: true, opaque: false }, [SVG_LOGO.length, SVG_LOGO.length]],
    ['an SVG past the bound of a picture', SVG_TOO_LARGE, SVG_TOO_LARGE.length,
      { refusal: 'This picture has 10000 × 3601 pixels. An SVG picture can have at most 36000000 pixels.' }, [SVG_TOO_LARGE.length, SVG_TOO_LARGE.length]],
    ['an SVG holding a picture past it', SVG_HOLDING_TOO_LARGE, SVG_HOLDING_TOO_LARGE.length,
      { refusal: 'This SVG file holds a picture of 6000 × 6001 pixels. A picture can have at most 36000000 pixels.' }, [SVG_HOLDING_TOO_LARGE.length, SVG_HOLDING_TOO_LARGE.length]],
    ['an SVG of more than 4 MB, not read further', text(LOGO), 4 * 1024 * 1024 + 1,
      { refusal: 'This SVG file has more than 4 MB. The editor takes SVG files of at most that.' }, [65_536]],
    ['markup of no SVG', PAGE, PAGE.length, { refusal: 'This SVG file could not be read as a picture.' }, [PAGE.length, PAGE.length]],
    ['a file of no picture, looked into up to 16 MB', [1, 2, 3], 40_000_000, UNREAD, [65_536, 16_777_216]],
  ])('%s', async (_name, bytes, size, weighed, reads) => {
    const chosen = fileOf(bytes, size);
    await expect(weighChosenPicture(chosen.file)).resolves.toEqual(weighed);
    expect(chosen.reads).toEqual(reads);
  });
});
