import { describe, expect, it } from 'vitest';
import { thumbnailSource } from './DesignTile';

describe('thumbnailSource', () => {
  it.each([
    ['data:image/png;base64,iVBORw0KGgo=', true],
    ['', false],
    ['https://example.com/t.png', false],
    ['javascript:alert(1)', false],
    ['data:image/svg+xml;base64,PHN2Zz4=', false],
  ])('shows %j: %s', (stored, shown) => {
    expect(thumbnailSource(stored) !== undefined).toBe(shown);
  });
});
