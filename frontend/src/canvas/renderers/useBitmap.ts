// Loading a picture (a data URL) into an image element for an Image node.

import { useEffect, useState } from 'react';

/**
 * The loaded bitmap of `source`, or of `fallback` once the source has failed to load (an empty source
 * counts as failed). A new bitmap replaces the shown one only once it has loaded, so a reload never
 * blanks the node; until the first one has loaded there is none.
 */
export function useBitmap(source: string, fallback: string): HTMLImageElement | undefined {
  const [failedSource, setFailedSource] = useState<string | null>(null);
  const wanted = source !== '' && source !== failedSource ? source : fallback;
  const [bitmap, setBitmap] = useState<HTMLImageElement>();

  useEffect(() => {
    let current = true;
    const element = new window.Image();
    element.onload = () => {
      if (current) setBitmap(element);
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
  }, [wanted, source]);

  return bitmap;
}
