// Points of outlines as flat x0, y0, x1, y1, ... lists: their bounds, fitting them to a box, regular
// polygons. The canvas draws by them, the shape gallery makes its shapes with them.

/** Bounds of a flat x0, y0, x1, y1, ... list; sizes are counted inclusively (right - left + 1). */
export function pointsBounds(points: readonly number[]) {
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (let i = 0; i + 1 < points.length; i += 2) {
    left = Math.min(left, points[i]);
    right = Math.max(right, points[i]);
    top = Math.min(top, points[i + 1]);
    bottom = Math.max(bottom, points[i + 1]);
  }
  return { left, top, right, bottom, width: right - left + 1, height: bottom - top + 1 };
}

/** Stretches the points' inclusive bounds over a w × h box: the largest x lands at w, the smallest at w / width. */
export function fitPointsToBox(points: readonly number[], w: number, h: number): number[] {
  if (points.length < 2) return [];
  const { left, top, width, height } = pointsBounds(points);
  const fitted: number[] = [];
  for (let i = 0; i + 1 < points.length; i += 2) {
    fitted.push(((points[i] - left + 1) / width) * w, ((points[i + 1] - top + 1) / height) * h);
  }
  return fitted;
}

/** Stretches the points' bounds exactly over a w × h box, from 0 to w and h; points on one line across stand at its middle. */
export function spanPointsOverBox(points: readonly number[], w: number, h: number): number[] {
  if (points.length < 2) return [];
  const { left, top, right, bottom } = pointsBounds(points);
  const across = (v: number, low: number, high: number, size: number) => (high > low ? ((v - low) / (high - low)) * size : size / 2);
  const spanned: number[] = [];
  for (let i = 0; i + 1 < points.length; i += 2) {
    spanned.push(across(points[i], left, right, w), across(points[i + 1], top, bottom, h));
  }
  return spanned;
}

/** Corners of a regular n-gon inscribed in the ellipse of radii rx, ry at (rx, ry); the first at the top, then clockwise. */
export function regularPolygonPoints(n: number, rx: number, ry: number): number[] {
  const points: number[] = [];
  const sides = Math.floor(n);
  for (let k = 0; k < sides; k++) {
    const a = (k * 2 * Math.PI) / sides;
    points.push(rx + rx * Math.sin(a), ry - ry * Math.cos(a));
  }
  return points;
}
