// Zoom and placement of the label on the canvas.

export const MIN_ZOOM = 0.5;
export const MAX_ZOOM = 20;
export const ZOOM_STEP = 0.25;
/** The label fills at most this share of the area in either direction when fitted. */
const FIT_SHARE = 0.6;

export interface Size {
  width: number;
  height: number;
}

export interface Point {
  x: number;
  y: number;
}

export function clampZoom(zoom: number): number {
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));
}

const finiteOrZero = (n: number) => (Number.isFinite(n) ? n : 0);

/**
 * The zoom (a multiple of 0.25 within the limits) that fits the label into the area, and the stage
 * position that centres it. Sizes below 1 count as 1.
 */
export function fitLabelToArea(area: Size, label: Size): Point & { zoom: number } {
  const a = Math.max(1, area.width);
  const b = Math.max(1, area.height);
  const w = Math.max(1, label.width);
  const h = Math.max(1, label.height);
  const fit = Math.min((a / w) * FIT_SHARE, (b / h) * FIT_SHARE);
  // A label far larger than its area would round to 0; it is shown at 100 % instead.
  const rounded = Math.round(fit / ZOOM_STEP) * ZOOM_STEP || 1;
  const zoom = clampZoom(rounded);
  return { zoom, x: finiteOrZero((a - w * zoom) / 2), y: finiteOrZero((b - h * zoom) / 2) };
}

/** One wheel event is one step, whatever its size; turning away from the user zooms in. */
export function wheelZoom(zoom: number, deltaY: number): number {
  return clampZoom(zoom - ZOOM_STEP * Math.sign(deltaY));
}

/** The stage position that keeps the design point under `pointer` in place when the zoom changes. */
export function zoomAboutPoint(position: Point, pointer: Point, zoom: number, nextZoom: number): Point {
  return {
    x: pointer.x - ((pointer.x - position.x) / zoom) * nextZoom,
    y: pointer.y - ((pointer.y - position.y) / zoom) * nextZoom,
  };
}
