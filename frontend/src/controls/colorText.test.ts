import { describe, expect, it } from 'vitest';
import { channelFromBox, channelsOf, customTextFor, isColorText, paletteColors, withChannel } from './colorText';

describe('isColorText', () => {
  it.each<[string, boolean]>([
    ['#123', true],
    ['#112233', true],
    ['#ABCDEF', true],
    ['#aBc', true],
    ['#12', false],
    ['#1234', false],
    ['#12345', false],
    ['#1234567', false],
    ['#12g', false],
    ['123456', false],
    ['#', false],
    ['', false],
    [' #123', false],
    ['#123 ', false],
    ['transparent', false],
  ])('%j: %s', (text, expected) => expect(isColorText(text)).toBe(expected));
});

describe('customTextFor', () => {
  it.each([
    ['#ff0000', '#ff0000'],
    ['#ABC', '#ABC'],
    ['transparent', ''],
    ['', ''],
    [undefined, ''],
  ])('%j shows %j', (value, expected) => expect(customTextFor(value)).toBe(expected));
});

describe('channelsOf', () => {
  it.each([
    ['#abc', [170, 187, 204]],
    ['#ABC', [170, 187, 204]],
    ['#ff8000', [255, 128, 0]],
    ['', [null, null, null]],
    ['#', [null, null, null]],
    ['#12', [18, null, null]],
    ['#1234', [18, 52, null]],
    ['#12g4', [18, null, null]],
    ['#12345', [18, 52, null]],
    ['#zz3456', [null, 52, 86]],
  ])('%j holds %j', (text, expected) => expect(channelsOf(text)).toEqual(expected));
});

describe('channelFromBox', () => {
  it.each([
    ['128', 128],
    ['255', 255],
    ['300', 255],
    ['-5', 0],
    ['12.9', 12],
    ['-0.5', 0],
    ['', 0],
    ['abc', 0],
    ['1e400', 255],
  ])('%j gives %i', (box, expected) => expect(channelFromBox(box)).toBe(expected));
});

describe('withChannel', () => {
  it.each<[string, string, 0 | 1 | 2, string, string]>([
    ['R 255 on an empty text', '', 0, '255', '#ff0000'],
    ['G 0 on #abc', '#abc', 1, '0', '#aa00cc'],
    ['B 300 clamps', '#102030', 2, '300', '#1020ff'],
    ['R -5 clamps', '#ffffff', 0, '-5', '#00ffff'],
    ['capitals come out lower case', '#ABCDEF', 2, '1', '#abcd01'],
    ['a half-typed text keeps what it holds', '#12', 1, '10', '#120a00'],
    ['"transparent" holds nothing', 'transparent', 2, '16', '#000010'],
  ])('%s', (_name, text, index, box, expected) => expect(withChannel(text, index, box)).toBe(expected));
});

describe('paletteColors', () => {
  it('is 8 rows of 10 distinct six-digit lower-case colours, without transparent', () => {
    expect(paletteColors).toHaveLength(80);
    expect(new Set(paletteColors).size).toBe(80);
    expect(paletteColors.every((c) => /^#[0-9a-f]{6}$/.test(c))).toBe(true);
  });
});
