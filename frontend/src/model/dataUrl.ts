// Bytes as a base64 data URL, converted in slices: one String.fromCharCode call per byte is slow on
// megabytes, and one call over all of them overflows the argument limit.

const SLICE = 0x8000;

export function dataUrl(mediaType: string, bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let i = 0; i < bytes.length; i += SLICE) {
    // apply takes an array-like; spreading the slice into arguments is several times slower.
    parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + SLICE) as unknown as number[]));
  }
  return `data:${mediaType};base64,${btoa(parts.join(''))}`;
}
