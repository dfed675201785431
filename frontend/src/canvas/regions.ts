// Rectangles of a canvas to redraw: the places nodes were and are, grown by what their drawing may
// reach past them, set on whole device pixels within the canvas and joined where they meet.

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const meets = (a: Rect, b: Rect) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

const union = (a: Rect, b: Rect): Rect => {
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, width: Math.max(a.x + a.width, b.x + b.width) - x, height: Math.max(a.y + a.height, b.y + b.height) - y };
};

/**
 * `rect` (CSS px) widened to whole device pixels at `pixelRatio` and cut to the canvas of `size` CSS
 * px; null when nothing of it lies on the canvas, the whole canvas when it is not finite. Clearing and
 * clipping on whole pixels leaves no half-cleared pixel at the edge.
 */
export function pixelRegion(rect: Rect, pixelRatio: number, size: { width: number; height: number }): Rect | null {
  if (![rect.x, rect.y, rect.width, rect.height].every(Number.isFinite)) return { x: 0, y: 0, ...size };
  const left = Math.max(0, Math.floor(rect.x * pixelRatio));
  const top = Math.max(0, Math.floor(rect.y * pixelRatio));
  const right = Math.min(Math.ceil(size.width * pixelRatio), Math.ceil((rect.x + rect.width) * pixelRatio));
  const bottom = Math.min(Math.ceil(size.height * pixelRatio), Math.ceil((rect.y + rect.height) * pixelRatio));
  if (right <= left || bottom <= top) return null;
  return { x: left / pixelRatio, y: top / pixelRatio, width: (right - left) / pixelRatio, height: (bottom - top) / pixelRatio };
}

const area = (r: Rect) => r.width * r.height;

/**
 * The rectangles, with those that overlap joined where their joint box is hardly larger than the two
 * (a moving shape's old and new places): a long guide line and a shape it crosses stay apart, or
 * their joint box would take in everything between them. Rectangles left apart may still overlap;
 * each is cleared and drawn whole in turn, so that what lies in both is drawn right twice.
 */
export function joinRegions(rects: readonly Rect[]): Rect[] {
  const joined: Rect[] = [];
  for (const rect of rects) {
    let next = rect;
    for (let i = 0; i < joined.length; ) {
      const both = union(joined[i], next);
      if (meets(joined[i], next) && area(both) <= 1.25 * (area(joined[i]) + area(next))) {
        next = both;
        joined.splice(i, 1);
        i = 0;
      } else {
        i++;
      }
    }
    joined.push(next);
  }
  return joined;
}
