/** Whether the page can draw on a 2D canvas (a web view without it shows the area empty instead of failing). */
export function canDrawOnCanvas(): boolean {
  if (typeof window === 'undefined' || typeof window.CanvasRenderingContext2D !== 'function') return false;
  try {
    return document.createElement('canvas').getContext('2d') !== null;
  } catch {
    return false;
  }
}
