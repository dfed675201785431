// Loading a picture (a data URL) into an image element for an Image node, decoded before the node has it.

import { useEffect, useState } from 'react';
import { KonvaRenderer } from 'react-konva';

/** The bitmaps loaded whose decode has not answered yet, each by the step that hands it to its node. */
const decoding = new Set<() => void>();

/**
 * Hands every bitmap still decoding to its node now, for an image of the label that must show each
 * picture that has loaded: its first draw decodes it on the page's thread, as it did before decoding
 * was left to the web view. Called outside React's own work, as `drawAllShapesNow` is.
 */
export function showDecodingBitmapsNow(): void {
  if (decoding.size === 0) return;
  const pending = [...decoding];
  decoding.clear();
  KonvaRenderer.flushSyncFromReconciler(() => pending.forEach((show) => show()));
}

/**
 * The loaded bitmap of `source`, or of `fallback` once the source has failed to load (an empty source
 * counts as failed). A new bitmap replaces the shown one only once it has loaded and decoded, so a
 * reload never blanks the node; until the first one has there is none.
 *
 * The node has the element once `decode()` has answered: the web view decodes it then on a thread of
 * its own, where the first draw of an element not yet decoded decodes it on the page's (in the main
 * window a WebP of 6,000 × 6,000 px held the page 1.35 s so; native/bench/import_stall.py). An
 * element that will not decode is handed on as loaded.
 */
export function useBitmap(source: string, fallback: string): HTMLImageElement | undefined {
  const [failedSource, setFailedSource] = useState<string | null>(null);
  const wanted = source !== '' && source !== failedSource ? source : fallback;
  const [bitmap, setBitmap] = useState<HTMLImageElement>();

  useEffect(() => {
    let current = true;
    const element = new window.Image();
    const show = () => {
      decoding.delete(show);
      if (current) setBitmap(element);
    };
    element.onload = () => {
      decoding.add(show);
      element.decode().then(show, show);
    };
    element.onerror = () => {
      if (current && wanted === source) setFailedSource(source);
    };
    element.src = wanted;
    return () => {
      current = false;
      decoding.delete(show);
      element.onload = null;
      element.onerror = null;
    };
  }, [wanted, source]);

  return bitmap;
}
