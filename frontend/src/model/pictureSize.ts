// The pixel size a picture declares in its header, read before anything decodes it: a picture of a
// few kilobytes may declare a hundred million pixels, and the web view decodes it whole. Read for
// every raster format the web view decodes (PNG, JPEG, GIF, WebP, BMP, ICO, AVIF), from a data URL
// or from bytes, without decoding more than the header's bytes. A picture whose size cannot be read
// (another format, a truncated or broken header) answers null.

export interface PictureSize {
  width: number;
  height: number;
}

/** A picture's bytes by position: the byte at `offset`, or -1 past their end. */
export interface PictureBytes {
  readonly length: number;
  at(offset: number): number;
}

export function arrayBytes(bytes: Uint8Array): PictureBytes {
  return { length: bytes.length, at: (offset) => (offset >= 0 && offset < bytes.length ? bytes[offset] : -1) };
}

const BASE64_DIGITS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const DIGIT_VALUES = new Int16Array(128).fill(-1);
for (let i = 0; i < BASE64_DIGITS.length; i++) DIGIT_VALUES[BASE64_DIGITS.charCodeAt(i)] = i;

const digitAt = (text: string, index: number) => {
  const code = text.charCodeAt(index);
  return code < 128 ? DIGIT_VALUES[code] : -1;
};

/**
 * The bytes of base64 `text` (without blanks), each decoded when asked for: a header lies in the
 * first few bytes, or a few hops apart (a JPEG's segments), so a picture is never decoded whole.
 */
function base64Bytes(text: string): PictureBytes {
  const padding = text.endsWith('==') ? 2 : text.endsWith('=') ? 1 : 0;
  const length = Math.floor((text.length * 3) / 4) - padding;
  return {
    length,
    at(offset) {
      if (!(offset >= 0 && offset < length)) return -1;
      const quad = Math.floor(offset / 3) * 4;
      const bits = (digitAt(text, quad) << 18) | (digitAt(text, quad + 1) << 12) | (Math.max(0, digitAt(text, quad + 2)) << 6) | Math.max(0, digitAt(text, quad + 3));
      return (bits >> (16 - (offset % 3) * 8)) & 0xff;
    },
  };
}

const PLAIN_BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

const hexValue = (byte: number) =>
  byte >= 0x30 && byte <= 0x39 ? byte - 0x30 : byte >= 0x41 && byte <= 0x46 ? byte - 0x37 : byte >= 0x61 && byte <= 0x66 ? byte - 0x57 : -1;

/** A URL's text as bytes: UTF-8, then each %XX as its byte (a "%" without two digits stays itself). */
function percentDecoded(text: string): Uint8Array {
  const encoded = new TextEncoder().encode(text);
  const bytes = new Uint8Array(encoded.length);
  let length = 0;
  for (let i = 0; i < encoded.length; i++) {
    const high = encoded[i] === 0x25 ? hexValue(encoded[i + 1]) : -1;
    const low = high >= 0 ? hexValue(encoded[i + 2]) : -1;
    if (low >= 0) {
      bytes[length++] = high * 16 + low;
      i += 2;
    } else {
      bytes[length++] = encoded[i];
    }
  }
  return bytes.subarray(0, length);
}

/**
 * The bytes of a data URL as the web view reads them: its body percent-decoded, and then, for base64,
 * without blanks (the usual body, plain base64, is read as it stands). Null for any other address
 * or a base64 body that does not decode.
 */
export function dataUrlBytes(url: string): PictureBytes | null {
  const trimmed = url.trimStart();
  if (!/^data:/i.test(trimmed)) return null;
  const comma = trimmed.indexOf(',');
  if (comma < 0) return null;
  const base64 = /;[\t\n\f\r ]*base64[\t\n\f\r ]*$/i.test(trimmed.slice(5, comma));
  const body = trimmed.slice(comma + 1);
  if (base64 && PLAIN_BASE64.test(body)) return body.length % 4 === 1 ? null : base64Bytes(body);
  const bytes = percentDecoded(body);
  if (!base64) return arrayBytes(bytes);
  let digits = '';
  for (const byte of bytes) if (byte !== 0x09 && byte !== 0x0a && byte !== 0x0c && byte !== 0x0d && byte !== 0x20) digits += String.fromCharCode(byte);
  return PLAIN_BASE64.test(digits) && digits.length % 4 !== 1 ? base64Bytes(digits) : null;
}

// ---- reading numbers ------------------------------------------------------------------------------

/** The bytes from `offset` as an unsigned number, most significant first; null past the end. */
function bigEndian(bytes: PictureBytes, offset: number, count: number): number | null {
  let value = 0;
  for (let i = 0; i < count; i++) {
    const byte = bytes.at(offset + i);
    if (byte < 0) return null;
    value = value * 256 + byte;
  }
  return value;
}

/** The bytes from `offset` as an unsigned number, least significant first; null past the end. */
function littleEndian(bytes: PictureBytes, offset: number, count: number): number | null {
  let value = 0;
  for (let i = count - 1; i >= 0; i--) {
    const byte = bytes.at(offset + i);
    if (byte < 0) return null;
    value = value * 256 + byte;
  }
  return value;
}

const startsWith = (bytes: PictureBytes, offset: number, signature: readonly number[]) =>
  signature.every((byte, i) => bytes.at(offset + i) === byte);

const ascii = (text: string) => Array.from(text, (c) => c.charCodeAt(0));

/** A size of two positive numbers, else null. */
function sizeOf(width: number | null, height: number | null): PictureSize | null {
  return width !== null && height !== null && width > 0 && height > 0 ? { width, height } : null;
}

/** The larger of two sizes along each side. */
const cover = (a: PictureSize | null, b: PictureSize | null): PictureSize | null =>
  a && b ? { width: Math.max(a.width, b.width), height: Math.max(a.height, b.height) } : (a ?? b);

/** The bytes of `bytes` from `start` on. */
const bytesFrom = (bytes: PictureBytes, start: number): PictureBytes => ({
  length: Math.max(0, bytes.length - start),
  at: (offset) => (offset >= 0 ? bytes.at(start + offset) : -1),
});

// ---- the formats ----------------------------------------------------------------------------------

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

/** PNG: the IHDR chunk, which must come first. */
function pngSize(bytes: PictureBytes): PictureSize | null {
  if (!startsWith(bytes, 12, ascii('IHDR'))) return null;
  return sizeOf(bigEndian(bytes, 16, 4), bigEndian(bytes, 20, 4));
}

/** The JPEG markers of a frame header (SOF0-SOF15 but DHT, JPG and DAC), which holds the size. */
const isFrameMarker = (marker: number) => marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;

/** JPEG: the first frame header, reached segment by segment (metadata may come before it). */
function jpegSize(bytes: PictureBytes): PictureSize | null {
  let offset = 2;
  for (;;) {
    if (bytes.at(offset) !== 0xff) return null;
    // A marker may be preceded by any number of fill bytes.
    while (bytes.at(offset + 1) === 0xff) offset++;
    const marker = bytes.at(offset + 1);
    if (marker < 0) return null;
    if ((marker >= 0xd0 && marker <= 0xd7) || marker === 0x01) {
      offset += 2;
      continue;
    }
    // The image data or its end before any frame header: no size.
    if (marker === 0xda || marker === 0xd9 || marker === 0xd8) return null;
    if (isFrameMarker(marker)) {
      // A height of 0 (given later, by a DNL segment) is not decoded.
      return sizeOf(bigEndian(bytes, offset + 7, 2), bigEndian(bytes, offset + 5, 2));
    }
    const length = bigEndian(bytes, offset + 2, 2);
    if (length === null || length < 2) return null;
    offset += 2 + length;
  }
}

/**
 * GIF: the logical screen, or the first frame where that is larger (the web view then takes the
 * frame's size for the screen). Extensions before the first frame are skipped block by block.
 */
function gifSize(bytes: PictureBytes): PictureSize | null {
  const screen = sizeOf(littleEndian(bytes, 6, 2), littleEndian(bytes, 8, 2));
  const flags = bytes.at(10);
  if (flags < 0) return null;
  let offset = 13 + (flags & 0x80 ? 3 * 2 ** ((flags & 7) + 1) : 0);
  for (;;) {
    const block = bytes.at(offset);
    if (block === 0x2c) return cover(screen, sizeOf(littleEndian(bytes, offset + 5, 2), littleEndian(bytes, offset + 7, 2)));
    if (block !== 0x21) return screen;
    // An extension: its label, then sub-blocks of a length byte each, up to an empty one.
    offset += 2;
    for (let length = bytes.at(offset); length !== 0; length = bytes.at(offset)) {
      if (length < 0) return screen;
      offset += length + 1;
    }
    offset++;
  }
}

/** WebP: the first chunk, lossy (VP8), lossless (VP8L) or extended (VP8X, the canvas). */
function webpSize(bytes: PictureBytes): PictureSize | null {
  if (!startsWith(bytes, 8, ascii('WEBP'))) return null;
  if (startsWith(bytes, 12, ascii('VP8 '))) {
    if (!startsWith(bytes, 23, [0x9d, 0x01, 0x2a])) return null;
    const width = littleEndian(bytes, 26, 2);
    const height = littleEndian(bytes, 28, 2);
    return width === null || height === null ? null : sizeOf(width & 0x3fff, height & 0x3fff);
  }
  if (startsWith(bytes, 12, ascii('VP8L'))) {
    const bits = littleEndian(bytes, 21, 4);
    if (bytes.at(20) !== 0x2f || bits === null) return null;
    return sizeOf((bits & 0x3fff) + 1, (Math.floor(bits / 0x4000) & 0x3fff) + 1);
  }
  if (startsWith(bytes, 12, ascii('VP8X'))) {
    const width = littleEndian(bytes, 24, 3);
    const height = littleEndian(bytes, 27, 3);
    return width === null || height === null ? null : sizeOf(width + 1, height + 1);
  }
  return null;
}

const signed32 = (value: number | null) => (value === null ? null : value >= 2 ** 31 ? value - 2 ** 32 : value);

/** A device-independent bitmap's header (a BMP's after its file header, an icon's image). */
function dibSize(bytes: PictureBytes, offset: number, doubledHeight: boolean): PictureSize | null {
  const headerSize = littleEndian(bytes, offset, 4);
  if (headerSize === null) return null;
  if (headerSize === 12) return sizeOf(littleEndian(bytes, offset + 4, 2), littleEndian(bytes, offset + 6, 2));
  const width = signed32(littleEndian(bytes, offset + 4, 4));
  const height = signed32(littleEndian(bytes, offset + 8, 4));
  // Rows run bottom-up for a positive height, top-down for a negative one.
  if (height === null) return null;
  const rows = Math.abs(height);
  return sizeOf(width, doubledHeight ? Math.ceil(rows / 2) : rows);
}

/** BMP: the bitmap header after the 14-byte file header. */
const bmpSize = (bytes: PictureBytes) => dibSize(bytes, 14, false);

/**
 * ICO and CUR: the largest of the images listed, each by its directory entry and by its own
 * header (a PNG, or a bitmap whose height counts its mask too), whichever is larger.
 */
function iconSize(bytes: PictureBytes): PictureSize | null {
  const count = littleEndian(bytes, 4, 2);
  if (!count) return null;
  let largest: PictureSize | null = null;
  for (let i = 0; i < count; i++) {
    const entry = 6 + 16 * i;
    const listed = sizeOf(bytes.at(entry) || 256, bytes.at(entry + 1) || 256);
    const offset = littleEndian(bytes, entry + 12, 4);
    if (!listed || offset === null) return null;
    const image = bytesFrom(bytes, offset);
    const own = startsWith(image, 0, PNG_SIGNATURE) ? pngSize(image) : dibSize(image, 0, true);
    const size = cover(listed, own);
    if (size && (!largest || size.width * size.height > largest.width * largest.height)) largest = size;
  }
  return largest;
}

/** An ISO base media file's boxes within [start, end): type, where its content begins, where it ends. */
function* boxes(bytes: PictureBytes, start: number, end: number): Generator<{ type: string; content: number; end: number }> {
  let offset = start;
  while (offset + 8 <= end) {
    let size = bigEndian(bytes, offset, 4);
    const type = String.fromCharCode(...[4, 5, 6, 7].map((i) => Math.max(0, bytes.at(offset + i))));
    let content = offset + 8;
    if (size === 1) {
      size = bigEndian(bytes, offset + 8, 8);
      content += 8;
    } else if (size === 0) {
      size = end - offset;
    }
    if (size === null || size < content - offset || offset + size > end) return;
    yield { type, content, end: offset + size };
    offset += size;
  }
}

const AVIF_BRANDS = new Set(['avif', 'avis']);

/**
 * AVIF: the largest image spatial extent (`ispe`) among the item properties of its `meta` box; a
 * grid's is the whole picture's. A file without one (a bare sequence) answers null.
 */
function avifSize(bytes: PictureBytes): PictureSize | null {
  const [ftyp] = boxes(bytes, 0, bytes.length);
  if (!ftyp || ftyp.type !== 'ftyp') return null;
  const brands: string[] = [];
  for (let at = ftyp.content; at + 4 <= ftyp.end; at += at === ftyp.content ? 8 : 4) {
    brands.push(String.fromCharCode(...[0, 1, 2, 3].map((i) => Math.max(0, bytes.at(at + i)))));
  }
  if (!brands.some((brand) => AVIF_BRANDS.has(brand))) return null;
  const child = (type: string, start: number, end: number) => [...boxes(bytes, start, end)].find((box) => box.type === type);
  const meta = child('meta', 0, bytes.length);
  // meta is a full box: a version and flags come first.
  const iprp = meta && child('iprp', meta.content + 4, meta.end);
  const ipco = iprp && child('ipco', iprp.content, iprp.end);
  if (!ipco) return null;
  let largest: PictureSize | null = null;
  for (const box of boxes(bytes, ipco.content, ipco.end)) {
    if (box.type !== 'ispe') continue;
    const size = sizeOf(bigEndian(bytes, box.content + 4, 4), bigEndian(bytes, box.content + 8, 4));
    if (!size) return null;
    largest = cover(largest, size);
  }
  return largest;
}

/** Each format by the signature it starts with, and its size reader. */
const FORMATS: readonly { name: string; signature: readonly number[]; at?: number; size: (bytes: PictureBytes) => PictureSize | null }[] = [
  { name: 'PNG', signature: PNG_SIGNATURE, size: pngSize },
  { name: 'JPEG', signature: [0xff, 0xd8, 0xff], size: jpegSize },
  { name: 'GIF', signature: ascii('GIF87a'), size: gifSize },
  { name: 'GIF', signature: ascii('GIF89a'), size: gifSize },
  { name: 'WebP', signature: ascii('RIFF'), size: webpSize },
  { name: 'BMP', signature: ascii('BM'), size: bmpSize },
  { name: 'ICO', signature: [0, 0, 1, 0], size: iconSize },
  { name: 'ICO', signature: [0, 0, 2, 0], size: iconSize },
  { name: 'AVIF', signature: ascii('ftyp'), at: 4, size: avifSize },
];

/** The formats whose size is read, for messages. */
export const READ_PICTURE_FORMATS = 'PNG, JPEG, GIF, WebP, BMP, ICO or AVIF';

/** The size `bytes` declare, or null when they are no picture of a known format or its header is cut or broken. */
export function pictureSize(bytes: PictureBytes): PictureSize | null {
  const format = FORMATS.find(({ signature, at = 0 }) => startsWith(bytes, at, signature));
  return format ? format.size(bytes) : null;
}

// Pictures are weighed again with each edit of the design; a picture's source is one long string
// that stays the same, so its answer is kept.
const known = new Map<string, PictureSize | null>();
const KNOWN_LIMIT = 256;

/** The size of the picture in a data URL, or null when it cannot be read (see `pictureSize`). */
export function dataUrlPictureSize(url: string): PictureSize | null {
  const kept = known.get(url);
  if (kept !== undefined) return kept;
  const bytes = dataUrlBytes(url);
  const size = bytes && pictureSize(bytes);
  if (known.size >= KNOWN_LIMIT) known.clear();
  known.set(url, size);
  return size;
}
