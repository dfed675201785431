import { describe, expect, it } from 'vitest';
import { transformBetween, type View } from './zoomPreview';

/** Where a design point is shown at a view. */
const shownAt = (view: View, p: { x: number; y: number }) => ({ x: view.x + view.zoom * p.x, y: view.y + view.zoom * p.y });

describe('transformBetween', () => {
  it.each<[string, View, View]>([
    ['zooming in about a point', { x: 40, y: 30, zoom: 2 }, { x: -10, y: 5, zoom: 3.5 }],
    ['zooming out', { x: 100, y: -20, zoom: 4 }, { x: 180, y: 60, zoom: 0.5 }],
    ['the same view', { x: 12, y: 7, zoom: 1.25 }, { x: 12, y: 7, zoom: 1.25 }],
  ])('shows each point drawn at the first view where the second shows it: %s', (_case, from, to) => {
    const t = transformBetween(from, to);
    for (const p of [{ x: 0, y: 0 }, { x: 50, y: 20 }, { x: -30, y: 113 }]) {
      const before = shownAt(from, p);
      const after = shownAt(to, p);
      expect(t.scale * before.x + t.x).toBeCloseTo(after.x, 9);
      expect(t.scale * before.y + t.y).toBeCloseTo(after.y, 9);
    }
  });
});
