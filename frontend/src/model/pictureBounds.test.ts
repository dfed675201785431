import { describe, expect, it } from 'vitest';
import { drawablePicture, MAX_PICTURE_PIXELS, MAX_PICTURE_SIDE, MAX_TOTAL_PICTURE_PIXELS, pictureRefusal } from './pictureBounds';
import { dataUrlOf, jpegHeader, pngDataUrl } from './testPictures';

const image = (src: unknown) => ({ type: 'image', src });
const TOO_LARGE = 'The design holds a picture of 10000 × 10000 pixels. A picture can have at most 36000000 pixels, and 10000 a side.';
const TOO_MANY = 'The pictures of the design have more than 72000000 pixels in all. A design can hold at most 72000000.';

describe('pictureRefusal', () => {
  it.each<[string, unknown[], string | null]>([
    ['a picture at its bound', [image(pngDataUrl(6000, 6000))], null],
    ['a picture one row past it', [image(pngDataUrl(6000, 6001))], 'The design holds a picture of 6000 × 6001 pixels. A picture can have at most 36000000 pixels, and 10000 a side.'],
    ['a 17 KB PNG declaring 10000²', [image(pngDataUrl(10_000, 10_000))], TOO_LARGE],
    ['a picture as long as it may be', [image(pngDataUrl(10_000, 3600))], null],
    ['a longer one, of fewer pixels', [image(pngDataUrl(10_001, 10))], 'The design holds a picture of 10001 × 10 pixels. A picture can have at most 36000000 pixels, and 10000 a side.'],
    ['a JPEG declaring 10000²', [image(dataUrlOf(jpegHeader(10_000, 10_000), 'image/jpeg'))], TOO_LARGE],
    ['pictures at their bound in all', [image(pngDataUrl(6000, 6000)), image(pngDataUrl(6000, 6000))], null],
    ['one pixel more in all', [image(pngDataUrl(6000, 6000)), image(pngDataUrl(6000, 6000)), image(pngDataUrl(1, 1))], TOO_MANY],
    ['twenty of the largest label at 600 dpi', Array.from({ length: 20 }, () => image(pngDataUrl(4724, 4724))), TOO_MANY],
    // Never decoded, so never weighed: the shape shows its placeholder.
    ['a picture whose size cannot be read', [image('data:image/svg+xml;base64,PHN2Zz4=')], null],
    ['a web address', [image('https://example.com/10000.png')], null],
    ['a src that is no text', [image(42)], null],
    ['a large picture on a shape that is no image', [{ type: 'rectangle', src: pngDataUrl(10_000, 10_000) }], null],
  ])('%s', (_name, records, refusal) => {
    expect(pictureRefusal(records)).toBe(refusal);
  });

  it('weighs the bounds the messages name', () => {
    expect([MAX_PICTURE_PIXELS, MAX_TOTAL_PICTURE_PIXELS, MAX_PICTURE_SIDE]).toEqual([6000 * 6000, 2 * 6000 * 6000, 10_000]);
  });
});

describe('drawablePicture', () => {
  it.each([
    [pngDataUrl(566, 283), true],
    [pngDataUrl(6000, 6000), true],
    [pngDataUrl(6000, 6001), false],
    [pngDataUrl(10_001, 10), false],
    ['data:image/png;base64,AAAA', false],
    ['data:image/svg+xml;base64,PHN2Zz4=', false],
  ])('%#', (url, drawable) => {
    expect(drawablePicture(url)).toBe(drawable);
  });
});
