// Picture headers for tests: the first bytes of a picture of each format, declaring a size, and the
// data URLs of them. Only what a header reader looks at is written; no picture decodes from them.

import { dataUrl } from './dataUrl';

const u16be = (n: number) => [(n >> 8) & 0xff, n & 0xff];
const u32be = (n: number) => [...u16be(Math.floor(n / 0x10000)), ...u16be(n % 0x10000)];
const u16le = (n: number) => [n & 0xff, (n >> 8) & 0xff];
const u24le = (n: number) => [n & 0xff, (n >> 8) & 0xff, (n >> 16) & 0xff];
const u32le = (n: number) => [...u16le(n % 0x10000), ...u16le(Math.floor(n / 0x10000) & 0xffff)];
const ascii = (text: string) => Array.from(text, (c) => c.charCodeAt(0));

export const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

export const pngHeader = (width: number, height: number) => [
  ...PNG_SIGNATURE,
  ...u32be(13), ...ascii('IHDR'), ...u32be(width), ...u32be(height), 1, 0, 0, 0, 0, ...u32be(0),
];

/** A JPEG: its start, then any segments (marker, content), then a baseline frame header. */
export function jpegHeader(width: number, height: number, { segments = [] as [number, number[]][], frame = 0xc0 } = {}) {
  const segment = ([marker, content]: [number, number[]]) => [0xff, marker, ...u16be(content.length + 2), ...content];
  return [0xff, 0xd8, ...segments.flatMap(segment), ...segment([frame, [8, ...u16be(height), ...u16be(width), 1, 1, 0x11, 0]])];
}

/** A GIF89a of a logical screen, a global colour table of 2 entries, an extension and a first frame. */
export const gifHeader = (screen: [number, number], frame: [number, number] = screen) => [
  ...ascii('GIF89a'), ...u16le(screen[0]), ...u16le(screen[1]), 0x80, 0, 0, ...new Array(6).fill(0),
  0x21, 0xf9, 4, 0, 0, 0, 0, 0,
  0x2c, ...u16le(0), ...u16le(0), ...u16le(frame[0]), ...u16le(frame[1]), 0,
];

const riff = (chunk: string, content: number[]) => [...ascii('RIFF'), ...u32le(4 + 8 + content.length), ...ascii('WEBP'), ...ascii(chunk), ...u32le(content.length), ...content];

export const webpLossyHeader = (width: number, height: number) => riff('VP8 ', [0, 0, 0, 0x9d, 0x01, 0x2a, ...u16le(width), ...u16le(height)]);

export function webpLosslessHeader(width: number, height: number) {
  const bits = (width - 1) + (height - 1) * 0x4000;
  return riff('VP8L', [0x2f, ...u32le(bits)]);
}

export const webpExtendedHeader = (width: number, height: number) => riff('VP8X', [0, 0, 0, 0, ...u24le(width - 1), ...u24le(height - 1)]);

const signed = (n: number) => (n < 0 ? n + 2 ** 32 : n);

/** A BMP with a 40-byte bitmap header; a negative height is a top-down bitmap. */
export const bmpHeader = (width: number, height: number) => [
  ...ascii('BM'), ...u32le(0), 0, 0, 0, 0, ...u32le(54), ...u32le(40), ...u32le(signed(width)), ...u32le(signed(height)), 1, 0, 24, 0,
];

/** An icon of images, each listed by its directory size (0 for 256) and holding a PNG or a bitmap header. */
export function icoHeader(images: { listed: [number, number]; png?: [number, number]; dib?: [number, number] }[]) {
  const directory: number[] = [];
  const data: number[] = [];
  const start = 6 + 16 * images.length;
  for (const { listed, png, dib } of images) {
    const content = png ? pngHeader(...png) : [...u32le(40), ...u32le(dib![0]), ...u32le(dib![1] * 2), 1, 0, 32, 0];
    directory.push(listed[0] & 0xff, listed[1] & 0xff, 0, 0, 1, 0, 32, 0, ...u32le(content.length), ...u32le(start + data.length));
    data.push(...content);
  }
  return [0, 0, 1, 0, ...u16le(images.length), ...directory, ...data];
}

const box = (type: string, content: number[]) => [...u32be(8 + content.length), ...ascii(type), ...content];
const fullBox = (type: string, content: number[]) => box(type, [0, 0, 0, 0, ...content]);

/** An AVIF whose item properties hold an image spatial extent per size (a grid and its tiles). */
export const avifHeader = (...sizes: [number, number][]) => [
  ...box('ftyp', [...ascii('avif'), 0, 0, 0, 0, ...ascii('mif1'), ...ascii('miaf')]),
  ...fullBox('meta', [
    ...fullBox('hdlr', [0, 0, 0, 0, ...ascii('pict'), ...new Array(13).fill(0)]),
    ...box('iprp', box('ipco', sizes.flatMap(([width, height]) => fullBox('ispe', [...u32be(width), ...u32be(height)])))),
  ]),
];

export const dataUrlOf = (bytes: readonly number[], mediaType = 'image/png') => dataUrl(mediaType, Uint8Array.from(bytes));

/** The base64 of bytes, as a data URL carries it. */
export const base64Of = (bytes: readonly number[]) => dataUrlOf(bytes).split(',')[1];

/** The data URL of a PNG header declaring `width` × `height`: enough for every reader of its size. */
export const pngDataUrl = (width: number, height: number) => dataUrlOf(pngHeader(width, height));
