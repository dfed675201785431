import { describe, expect, it } from 'vitest';
import { generateDesignKey, isWellFormedDesignKey } from './designKey';

describe('design keys', () => {
  it('are 10 letters or digits', () => {
    expect(generateDesignKey(() => 0)).toBe('AAAAAAAAAA');
    expect(generateDesignKey(() => 0.9999999)).toBe('9999999999');
    const key = generateDesignKey();
    expect(key).toMatch(/^[A-Za-z0-9]{10}$/);
    expect(isWellFormedDesignKey(key)).toBe(true);
  });

  it.each([
    ['AbCdE12345', true],
    ['AbC dE~!@#', true],
    ['short', false],
    ['AbCdE123456', false],
    ['AbCdE1234é', false],
    [12345678901, false],
    [undefined, false],
  ])('%j is a key the store takes: %s', (key, expected) => {
    expect(isWellFormedDesignKey(key)).toBe(expected);
  });
});
