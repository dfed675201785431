// Loading a picture (a data URL) into an image element for an Image node.

import { useEffect, useState } from 'react';

interface Loaded {
  source: string;
  element: HTMLImageElement;
}

/**
 * The loaded bitmap of `source`, or of `fallback` once the source has failed to load (an empty source
 * counts as failed). A new bitmap replaces the shown one only once it has loaded, so a reload never
 * blanks the node; until the first one has loaded there is none. With `keepsOneBefore` the bitmap
 * shown before is kept too, and coming back to its source shows it at once: a code's picture follows
 * its size, and an undo or redo of a resize of many codes decoded every picture again.
 */
export function useBitmap(source: string, fallback: string, keepsOneBefore = false): HTMLImageElement | undefined {
  const [failedSource, setFailedSource] = useState<string | null>(null);
  const wanted = source !== '' && source !== failedSource ? source : fallback;
  const [bitmaps, setBitmaps] = useState<{ shown?: Loaded; before?: Loaded }>({});
  const kept = bitmaps.before?.source === wanted ? bitmaps.before : undefined;

  useEffect(() => {
    if (bitmaps.shown?.source === wanted) return;
    if (bitmaps.before?.source === wanted) {
      setBitmaps(({ shown, before }) => ({ shown: before, before: shown }));
      return;
    }
    let current = true;
    const element = new window.Image();
    element.onload = () => {
      if (current) setBitmaps(({ shown }) => ({ shown: { source: wanted, element }, before: keepsOneBefore ? shown : undefined }));
    };
    element.onerror = () => {
      if (current && wanted === source) setFailedSource(source);
    };
    element.src = wanted;
    return () => {
      current = false;
      element.onload = null;
      element.onerror = null;
    };
  }, [wanted, source, bitmaps, keepsOneBefore]);

  return (kept ?? bitmaps.shown)?.element;
}
