import { describe, expect, it } from 'vitest';
import { pngDataUrl } from '../../model/testPictures';
import { thumbnailSource } from './DesignTile';

describe('thumbnailSource', () => {
  it.each([
    [pngDataUrl(200, 100), true],
    // The save's thumbnail of a 10 × 200 mm label.
    [pngDataUrl(200, 4000), true],
    // Decoded whole, a page of 32 would take gigabytes.
    [pngDataUrl(10_000, 10_000), false],
    ['data:image/png;base64,iVBORw0KGgo=', false],
    ['', false],
    ['https://example.com/t.png', false],
    ['javascript:alert(1)', false],
    ['data:image/svg+xml;base64,PHN2Zz4=', false],
  ])('shows %j: %s', (stored, shown) => {
    expect(thumbnailSource(stored) !== undefined).toBe(shown);
  });
});
