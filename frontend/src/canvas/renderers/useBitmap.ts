// Loading a picture (a data URL) into an image element for an Image node.

import { useEffect, useState } from 'react';

interface Loaded {
  source: string;
  element: HTMLImageElement;
}

/**
 * The loaded bitmap of `source`, or of `fallback` once the source has failed to load (an empty source
 * counts as failed). A new bitmap replaces the shown one only once it has loaded, so a reload never
 * blanks the node; until the first one has loaded there is none. The last `keepsBefore` bitmaps shown
 * before are kept too, and coming back to the source of one shows it at once: a code's picture follows
 * its size, and an undo or redo of a resize of many codes decoded every picture again.
 */
export function useBitmap(source: string, fallback: string, keepsBefore = 0): HTMLImageElement | undefined {
  const [failedSource, setFailedSource] = useState<string | null>(null);
  const wanted = source !== '' && source !== failedSource ? source : fallback;
  // `before` holds the latest first.
  const [bitmaps, setBitmaps] = useState<{ shown?: Loaded; before: readonly Loaded[] }>({ before: [] });
  const kept = bitmaps.before.find((loaded) => loaded.source === wanted);

  useEffect(() => {
    const show = (loaded: Loaded) =>
      setBitmaps(({ shown, before }) => ({
        shown: loaded,
        before: [...(shown ? [shown] : []), ...before.filter((other) => other !== loaded)].slice(0, keepsBefore),
      }));
    if (bitmaps.shown?.source === wanted) return;
    if (kept) {
      show(kept);
      return;
    }
    let current = true;
    const element = new window.Image();
    element.onload = () => {
      if (current) show({ source: wanted, element });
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
  }, [wanted, source, bitmaps, kept, keepsBefore]);

  return (kept ?? bitmaps.shown)?.element;
}
