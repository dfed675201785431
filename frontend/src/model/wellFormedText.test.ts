import { describe, expect, it } from 'vitest';
import { wellFormedValue } from './wellFormedText';

describe('lone surrogates as U+FFFD', () => {
  it.each<[string, unknown, unknown]>([
    ['a high one in a text', 'a\ud800b', 'a\ufffdb'],
    ['a low one, and one at each end', '\udc00x\ud83d', '\ufffdx\ufffd'],
    ['a pair, which stays', 'a\ud83d\ude00b', 'a\ud83d\ude00b'],
    ['texts in lists and objects', { text: 'a\ud800', list: ['\udfff', 1, null, { name: 'b\ud800' }] }, { text: 'a\ufffd', list: ['\ufffd', 1, null, { name: 'b\ufffd' }] }],
    ['keys, in their order', JSON.parse('{"a":1,"b\\ud800":2,"c":3}'), { a: 1, 'b\ufffd': 2, c: 3 }],
  ])('%s', (_name, value, expected) => {
    const repaired = wellFormedValue(value);
    expect(repaired).toEqual(expected);
    if (typeof repaired === 'object' && repaired !== null) expect(Object.keys(repaired)).toEqual(Object.keys(expected as object));
  });

  it('repairs a parsed design in place, also a key "__proto__" beside a repaired key', () => {
    const parsed = JSON.parse('{"__proto__":{"x":"\\ud800"},"k\\udc00":[["\\udbff"]]}');
    expect(wellFormedValue(parsed)).toBe(parsed);
    expect(Object.getPrototypeOf(parsed)).toBe(Object.prototype);
    expect(Object.keys(parsed)).toEqual(['__proto__', 'k\ufffd']);
    expect(JSON.stringify(parsed)).toBe('{"__proto__":{"x":"\ufffd"},"k\ufffd":[["\ufffd"]]}');
  });

  it('walks a value nested deeper than the call stack goes', () => {
    let deep: unknown = ['\ud800'];
    for (let i = 0; i < 200_000; i++) deep = [deep];
    wellFormedValue(deep);
    let inner = deep as unknown[];
    for (let i = 0; i < 200_000; i++) inner = inner[0] as unknown[];
    expect(inner).toEqual(['\ufffd']);
  });
});
