import { describe, expect, it } from 'vitest';
import { cropHandleFields, cropHandleRange, cropToggleFields, type CropFields } from './imageCrop';

// A 200 × 100 bitmap shown as a 100 × 50 px shape, cropped to its middle half across.
const image: CropFields = {
  width: 100,
  height: 50,
  originalWidth: 200,
  originalHeight: 100,
  cropLeft: 50,
  cropTop: 0,
  cropRight: 150,
  cropBottom: 100,
};

describe('cropToggleFields', () => {
  it('turning crop on keeps the bitmap scale; turning it off again restores the size', () => {
    const on = cropToggleFields(image, true);
    expect(on).toEqual({ hasCrop: true, width: 50, height: 50 });
    expect(cropToggleFields({ ...image, ...on }, false)).toEqual({ hasCrop: false, width: 100, height: 50 });
  });
});

describe('cropHandleFields', () => {
  // The cropped shape: 100 bitmap px shown as 50 box px across, 100 as 50 down.
  const cropped = { ...image, width: 50, height: 50 };
  it.each([
    ['left handle inwards', 'cropLeft', 100, { cropLeft: 100, width: 25 }],
    ['left handle stops one pixel before the right edge', 'cropLeft', 199, { cropLeft: 149, width: 0.5 }],
    ['right handle back to the full bitmap', 'cropRight', 200, { cropRight: 200, width: 75 }],
    ['right handle stops one pixel after the left edge', 'cropRight', 0, { cropRight: 51, width: 0.5 }],
    ['top handle', 'cropTop', 20, { cropTop: 20, height: 40 }],
    ['bottom handle', 'cropBottom', 60, { cropBottom: 60, height: 30 }],
    ['bottom handle stops one pixel after the top edge', 'cropBottom', -5, { cropBottom: 1, height: 0.5 }],
  ] as const)('%s', (_case, edge, v, expected) => {
    const fields = cropHandleFields({ ...cropped, width: 500, height: 500 }, edge, v);
    // At ten times the size nothing falls under the smallest size, so the edges show plainly.
    const scaled = Object.fromEntries(
      Object.entries(expected).map(([k, value]) => [k, k === 'width' || k === 'height' ? value * 10 : value]),
    );
    expect(fields).toEqual(scaled);
  });

  it('writes nothing when the side would fall under the smallest shape size', () => {
    expect(cropHandleFields(cropped, 'cropLeft', 148)).toBeNull();
    expect(cropHandleFields(cropped, 'cropLeft', 145)).toEqual({ cropLeft: 145, width: 2.5 });
    expect(cropHandleFields(cropped, 'cropTop', 99)).toBeNull();
  });

  it('writes nothing when the edges have met (a damaged record) rather than an endless size', () => {
    expect(cropHandleFields({ ...cropped, cropLeft: 80, cropRight: 80 }, 'cropLeft', 10)).toBeNull();
  });
});

describe('cropHandleRange', () => {
  it.each([
    ['cropLeft', { min: 0, max: 199 }],
    ['cropRight', { min: 0, max: 200 }],
    ['cropTop', { min: 0, max: 99 }],
    ['cropBottom', { min: 0, max: 100 }],
  ] as const)('%s', (edge, range) => {
    expect(cropHandleRange(image, edge)).toEqual(range);
  });
});
