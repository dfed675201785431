import { describe, expect, it } from 'vitest';
import { readNumeric, steppedValue, type StepInput } from './numberStep';

describe('readNumeric', () => {
  it.each<[unknown, number | undefined]>([
    [3.5, 3.5],
    ['3.5', 3.5],
    [' 12 ', 12],
    ['-0.25', -0.25],
    ['.5', 0.5],
    ['5.', 5],
    ['1e3', 1000],
    ['0', 0],
    [0, 0],
    ['', undefined],
    ['   ', undefined],
    ['12abc', undefined],
    ['0x10', undefined],
    ['Infinity', undefined],
    [Number.NaN, undefined],
    [Number.POSITIVE_INFINITY, undefined],
    [null, undefined],
    [undefined, undefined],
  ])('%j reads as %j', (input, expected) => {
    expect(readNumeric(input as StepInput['value'])).toBe(expected);
  });
});

describe('steppedValue', () => {
  it.each<[string, StepInput, string | null, string | null]>([
    // name, input, up, down
    ['19.5 under max "20", no step', { value: 19.5, max: '20' }, null, '18.5'],
    ['a step that would pass min "0"', { value: '0.5', min: '0' }, '1.5', null],
    ['landing exactly on the bounds', { value: 1, min: 0, max: 2 }, '2', '0'],
    ['max 0 is a bound, not "no bound"', { value: 0, max: 0 }, null, '-1'],
    ['min given as text "0"', { value: 0, min: '0' }, '1', null],
    ['an empty field steps from 0', { value: '', min: 0, max: 10 }, '1', null],
    ['a missing value steps from 0', { value: undefined }, '1', '-1'],
    ['unreadable text steps from 0', { value: 'abc' }, '1', '-1'],
    ['step as text', { value: 1, step: '0.5' }, '1.5', '0.5'],
    ['zero step is 1', { value: 1, step: 0 }, '2', '0'],
    ['unreadable step is 1', { value: 1, step: 'any' }, '2', '0'],
    ['a negative step is 1, so up stays up', { value: 1, step: -5 }, '2', '0'],
    ['an unreadable bound is no bound', { value: 1, max: 'x', min: 'y' }, '2', '0'],
    ['float sums keep their shortest text', { value: 0.1, step: 0.2 }, '0.30000000000000004', '-0.1'],
    ['no bounds', { value: -1000 }, '-999', '-1001'],
  ])('%s', (_name, input, up, down) => {
    expect(steppedValue(input, 1)).toBe(up);
    expect(steppedValue(input, -1)).toBe(down);
  });
});
