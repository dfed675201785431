import { describe, expect, it } from 'vitest';
import { splitSizeClasses } from './classes';

describe('splitSizeClasses', () => {
  it.each([
    [undefined, { height: '', width: '', rest: '' }],
    ['', { height: '', width: '', rest: '' }],
    ['h-8 w-24 text-xs', { height: 'h-8', width: 'w-24', rest: 'text-xs' }],
    ['!h-9  mt-2\tw-[120px]', { height: '!h-9', width: 'w-[120px]', rest: 'mt-2' }],
    // Only plain height and width classes size the control; these are other properties.
    ['min-h-0 max-w-xs sm:h-8 shadow', { height: '', width: '', rest: 'min-h-0 max-w-xs sm:h-8 shadow' }],
  ])('%j', (className, expected) => {
    expect(splitSizeClasses(className)).toEqual(expected);
  });
});
