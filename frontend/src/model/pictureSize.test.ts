import { describe, expect, it } from 'vitest';
import { arrayBytes, dataUrlBytes, dataUrlPictureSize, pictureSize } from './pictureSize';
import {
  avifHeader,
  base64Of,
  bmpHeader,
  dataUrlOf,
  gifHeader,
  icoHeader,
  jpegHeader,
  pngHeader,
  webpExtendedHeader,
  webpLosslessHeader,
  webpLossyHeader,
} from './testPictures';

const sizeOf = (bytes: number[]) => pictureSize(arrayBytes(Uint8Array.from(bytes)));
const exif = new Array(60_000).fill(0x45);
const metadata: [number, number[]][] = [[0xe1, exif], [0xe1, exif], [0xdb, new Array(65).fill(1)], [0xc4, new Array(30).fill(2)]];
const jpeg = jpegHeader(23_000, 23_000, { segments: metadata });
// Fill bytes before the first marker.
const behindMetadata = [...jpeg.slice(0, 2), 0xff, 0xff, ...jpeg.slice(2)];

describe('pictureSize', () => {
  it.each<[string, number[], [number, number] | null]>([
    ['a PNG', pngHeader(10_000, 10_000), [10_000, 10_000]],
    ['a PNG of the largest size it may declare', pngHeader(2 ** 31 - 1, 1), [2 ** 31 - 1, 1]],
    ['a JPEG', jpegHeader(4000, 3000), [4000, 3000]],
    ['a progressive JPEG', jpegHeader(640, 480, { frame: 0xc2 }), [640, 480]],
    ['a JPEG behind metadata, tables and fill bytes', behindMetadata, [23_000, 23_000]],
    ['a GIF', gifHeader([300, 200]), [300, 200]],
    ['a GIF whose first frame is larger than its screen', gifHeader([1, 1], [30_000, 20_000]), [30_000, 20_000]],
    ['a lossy WebP', webpLossyHeader(16_383, 100), [16_383, 100]],
    ['a lossless WebP', webpLosslessHeader(16_384, 7), [16_384, 7]],
    ['an extended WebP', webpExtendedHeader(100_000, 50_000), [100_000, 50_000]],
    ['a BMP', bmpHeader(2000, 1000), [2000, 1000]],
    ['a top-down BMP', bmpHeader(2000, -1000), [2000, 1000]],
    ['an icon of bitmaps, its largest image', icoHeader([{ listed: [16, 16], dib: [16, 16] }, { listed: [0, 0], dib: [256, 256] }]), [256, 256]],
    ['an icon holding a PNG larger than listed', icoHeader([{ listed: [32, 32], png: [20_000, 20_000] }]), [20_000, 20_000]],
    ['an AVIF grid, the whole picture', avifHeader([512, 512], [8192, 8192]), [8192, 8192]],
    // Truncated and odd headers: no size.
    ['an empty file', [], null],
    ['a PNG cut inside its header', pngHeader(100, 100).slice(0, 20), null],
    ['a PNG whose first chunk is no IHDR', [...pngHeader(100, 100).slice(0, 12), ...Array.from('CgBI', (c) => c.charCodeAt(0)), ...pngHeader(100, 100).slice(16)], null],
    ['a PNG declaring no width', pngHeader(0, 100), null],
    ['a JPEG cut before its frame header', jpegHeader(100, 100, { segments: [[0xe0, new Array(14).fill(0)]] }).slice(0, 20), null],
    ['a JPEG whose image data comes before any frame header', [0xff, 0xd8, 0xff, 0xda, 0, 2, 0xff, 0xc0, 0, 11, 8, 0, 100, 0, 100, 1, 1, 0x11, 0], null],
    ['a JPEG whose height a later segment gives', jpegHeader(100, 0), null],
    ['a JPEG segment of a length below its own', [0xff, 0xd8, 0xff, 0xe0, 0, 1], null],
    ['a GIF cut in its extension', gifHeader([300, 200]).slice(0, 25), [300, 200]],
    ['a WebP of an unknown chunk', [...webpLossyHeader(10, 10).slice(0, 12), ...Array.from('ALPH', (c) => c.charCodeAt(0)), 0, 0, 0, 0], null],
    ['a lossy WebP without its start code', webpLossyHeader(10, 10).map((b, i) => (i === 23 ? 0 : b)), null],
    ['a BMP of no width', bmpHeader(0, 10), null],
    ['an icon of no images', [0, 0, 1, 0, 0, 0], null],
    ['an AVIF without a spatial extent', avifHeader(), null],
    ['a HEIF, which the web view does not decode', [0, 0, 0, 16, ...Array.from('ftypheic', (c) => c.charCodeAt(0)), 0, 0, 0, 0], null],
    ['an SVG', Array.from('<svg width="100000" height="100000"/>', (c) => c.charCodeAt(0)), null],
  ])('%s', (_name, bytes, size) => {
    expect(sizeOf(bytes)).toEqual(size && { width: size[0], height: size[1] });
  });
});

describe('dataUrlPictureSize', () => {
  const png = pngHeader(10_000, 20);
  const unpadded = base64Of(png).replace(/=+$/, '');
  it.each<[string, string, [number, number] | null]>([
    ['base64', dataUrlOf(png), [10_000, 20]],
    ['whatever media type it names', dataUrlOf(png, 'text/plain'), [10_000, 20]],
    ['a base64 marker in capitals, after blanks', `DATA:image/png; BASE64,${base64Of(png)}`, [10_000, 20]],
    ['base64 broken by blanks and escapes', `data:image/png;base64,${base64Of(png).replace(/(.{4})/g, '$1 \n').replace(/\+/g, '%2B')}`, [10_000, 20]],
    ['base64 without its padding', dataUrlOf(png).replace(/=+$/, ''), [10_000, 20]],
    ['percent-encoded bytes', `data:image/png,${png.map((b) => `%${b.toString(16).padStart(2, '0')}`).join('')}`, [10_000, 20]],
    ['base64 of a length no text has', `data:image/png;base64,${unpadded}${'A'.repeat((5 - (unpadded.length % 4)) % 4)}`, null],
    ['base64 holding other characters', `data:image/png;base64,${base64Of(png).slice(0, 8)}*${base64Of(png).slice(8)}`, null],
    ['no data URL', 'https://example.com/a.png', null],
    ['no comma', 'data:image/png;base64', null],
  ])('%s', (_name, url, size) => {
    expect(dataUrlPictureSize(url)).toEqual(size && { width: size[0], height: size[1] });
  });

  it('decodes no more of a picture than its header', () => {
    const url = `${dataUrlOf(jpegHeader(800, 600))}${'A'.repeat(4_000_000)}`;
    const bytes = dataUrlBytes(url);
    let asked = 0;
    const counted = bytes && { length: bytes.length, at: (offset: number) => (asked++, bytes.at(offset)) };
    expect(counted && pictureSize(counted)).toEqual({ width: 800, height: 600 });
    expect(asked).toBeLessThan(100);
  });
});
