import { describe, expect, it } from 'vitest';
import { highlightAbove, highlightBelow, isTypeAheadKey, typeAhead, type KeyedOption } from './listKeys';

const labels = (...names: string[]): KeyedOption[] => names.map((label) => ({ label }));

describe('arrow keys', () => {
  it.each([
    // highlighted, count, down, up
    [-1, 3, 0, 2],
    [0, 3, 1, 2],
    [1, 3, 2, 0],
    [2, 3, 0, 1],
    [0, 1, 0, 0],
    [-1, 0, -1, -1],
  ])('from %i of %i: down %i, up %i', (h, n, down, up) => {
    expect(highlightBelow(h, n)).toBe(down);
    expect(highlightAbove(h, n)).toBe(up);
  });
});

describe('isTypeAheadKey', () => {
  const key = (k: string, mods: Partial<Record<'ctrlKey' | 'metaKey' | 'altKey', boolean>> = {}) =>
    isTypeAheadKey({ key: k, ctrlKey: false, metaKey: false, altKey: false, ...mods });
  it.each<[string, boolean]>([
    ['a', true],
    ['Z', true],
    ['7', true],
    [' ', true],
    ['é', true],
    ['Enter', false],
    ['ArrowDown', false],
    ['Shift', false],
    ['F2', false],
  ])('%j: %s', (k, expected) => expect(key(k)).toBe(expected));
  it('never with Ctrl, Meta or Alt', () => {
    expect([key('a', { ctrlKey: true }), key('a', { metaKey: true }), key('a', { altKey: true })]).toEqual([false, false, false]);
  });
});

describe('typeAhead', () => {
  const fonts = labels('Arial', 'Calibri', 'Courier New');

  /** Types each key in turn from `start`, as one burst (the buffer kept between keys). */
  function type(options: KeyedOption[], start: number, keys: string, buffer = '') {
    let state = { buffer, highlighted: start };
    const seen: number[] = [];
    for (const k of keys) {
      state = typeAhead(options, state.highlighted, state.buffer, k);
      seen.push(state.highlighted);
    }
    return { ...state, seen };
  }

  it.each<[string, KeyedOption[], number, string, number[], string]>([
    // name, options, start highlight, keys typed in one burst, highlights after each key, buffer after
    ['"c" from nothing, then "o"', fonts, -1, 'co', [1, 2], 'co'],
    ['capitals match as lower case', fonts, -1, 'CO', [1, 2], 'co'],
    ['"a" from the last option wraps to the first', fonts, 2, 'a', [0], 'a'],
    ['a repeated letter steps through its options', fonts, -1, 'ccc', [1, 2, 1], 'c'],
    ['a repeated letter from the last of them wraps', fonts, 2, 'cc', [1, 2], 'c'],
    ['a longer buffer keeps the highlight while it matches', labels('Car', 'Cart', 'Cab'), -1, 'car', [1, 1, 1], 'car'],
    ['nothing matches: highlight stays, buffer grows', fonts, 1, 'x', [1], 'x'],
    ['a longer buffer that fails falls back to its last letter',
      labels('Arial', 'Courier', 'Calibri', 'Times'), -1, 'ct', [1, 3], 't'],
    ['no fallback match keeps both', fonts, 1, 'cz', [2, 2], 'cz'],
    ['disabled options are skipped',
      [{ label: 'Cut', disabled: true }, { label: 'Copy' }, { label: 'Cancel', disabled: true }], -1, 'cc', [1, 1], 'c'],
    ['only disabled options: nothing is highlighted', [{ label: 'Cut', disabled: true }], -1, 'c', [-1], 'c'],
    ['an empty list', [], -1, 'a', [-1], 'a'],
  ])('%s', (_name, options, start, keys, seen, buffer) => {
    const result = type(options, start, keys);
    expect(result.seen).toEqual(seen);
    expect(result.buffer).toBe(buffer);
  });

  it('after the buffer is cleared a new letter starts a new search', () => {
    const first = type(fonts, -1, 'co');
    expect(typeAhead(fonts, first.highlighted, '', 'a')).toEqual({ buffer: 'a', highlighted: 0 });
  });
});
