// The colour picker's rules for colour text: which texts are colours, what the custom text box starts
// from, how the R, G and B boxes read the text and write it back. No DOM here.

/** The palette, row by row, 10 colours a row. */
export const paletteColors: readonly string[] = [
  '#000000', '#434343', '#666666', '#999999', '#b7b7b7', '#cccccc', '#d9d9d9', '#efefef', '#f3f3f3', '#ffffff',
  '#980000', '#ff0000', '#ff9900', '#ffff00', '#00ff00', '#00ffff', '#4a86e8', '#0000ff', '#9900ff', '#ff00ff',
  '#e6b8af', '#f4cccc', '#fce5cd', '#fff2cc', '#d9ead3', '#d0e0e3', '#c9daf8', '#cfe2f3', '#d9d2e9', '#ead1dc',
  '#dd7e6b', '#ea9999', '#f9cb9c', '#ffe599', '#b6d7a8', '#a2c4c9', '#a4c2f4', '#9fc5e8', '#b4a7d6', '#d06666',
  '#cc4125', '#e06666', '#f6b26b', '#ffd966', '#93c47d', '#76a5af', '#6d9eeb', '#6fa8dc', '#8e7cc3', '#c27ba0',
  '#a61c00', '#cc0000', '#e69138', '#f1c232', '#6aa84f', '#45818e', '#3c78d8', '#3d85c6', '#674ea7', '#a64d79',
  '#85200c', '#990000', '#b45f06', '#bf9000', '#38761d', '#134f5c', '#1155cc', '#0b5394', '#351c75', '#741b47',
  '#5b0f00', '#660000', '#783f04', '#7f6000', '#274e13', '#0c343d', '#1c4587', '#073763', '#20124d', '#4c1130',
];

export const TRANSPARENT = 'transparent';

/** "#" and exactly 6 or exactly 3 hex digits, either case, and nothing else. */
export function isColorText(text: string): boolean {
  return /^#([0-9a-f]{6}|[0-9a-f]{3})$/i.test(text);
}

/** What the custom text box shows for a value: the value itself, empty for "transparent" or none. */
export function customTextFor(value: string | null | undefined): string {
  return !value || value === TRANSPARENT ? '' : value;
}

export type Channels = [number | null, number | null, number | null];

/**
 * The red, green and blue components the text holds, 0-255 each: a three-digit text has each digit
 * doubled (#abc reads as #aabbcc); otherwise the pairs of digits after the "#" are read one by one, so
 * a half-typed "#12" still holds its red. A component the text does not hold is null.
 */
export function channelsOf(text: string): Channels {
  const digits = text.startsWith('#') ? text.slice(1) : text;
  if (/^[0-9a-f]{3}$/i.test(digits)) {
    return [0, 1, 2].map((i) => parseInt(digits[i] + digits[i], 16)) as Channels;
  }
  return [0, 1, 2].map((i) => {
    const pair = digits.slice(2 * i, 2 * i + 2);
    return /^[0-9a-f]{2}$/i.test(pair) ? parseInt(pair, 16) : null;
  }) as Channels;
}

/** A component box's text as a component: its whole-number part limited to 0-255; empty or unreadable is 0. */
export function channelFromBox(boxText: string): number {
  const n = boxText.trim() === '' ? NaN : Math.trunc(Number(boxText));
  return Number.isNaN(n) ? 0 : Math.min(255, Math.max(0, n));
}

const hex2 = (n: number) => n.toString(16).padStart(2, '0');

/** The colour text after one component box was set: the other two from `text` (0 where it holds none). */
export function withChannel(text: string, index: 0 | 1 | 2, boxText: string): string {
  const channels = channelsOf(text).map((c) => c ?? 0);
  channels[index] = channelFromBox(boxText);
  return `#${channels.map(hex2).join('')}`;
}
