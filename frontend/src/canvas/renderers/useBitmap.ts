// Loading a picture (a data URL) into an image element for an Image node, decoded before the node has it.

import { useEffect, useState } from 'react';
import { create } from 'zustand';

/**
 * How many bitmaps are still loading or decoding. An image of the label made meanwhile would lack them:
 * the web view draws nothing of a picture whose decode is under way.
 */
export const useBitmapsDecoding = create<{ pending: number }>(() => ({ pending: 0 }));

const pending = new Set<object>();
let waiting: (() => void)[] = [];

/**
 * Notes a bitmap loading, or done with. The waiting are answered once the step that was under way has
 * ended with none loading: the effects of the commit that drew the last one (its tint) have run by then.
 */
function track(bitmap: object, loading: boolean): void {
  if (loading) pending.add(bitmap);
  else if (!pending.delete(bitmap)) return;
  useBitmapsDecoding.setState({ pending: pending.size });
  if (pending.size > 0) return;
  queueMicrotask(() => {
    if (pending.size > 0) return;
    const done = waiting;
    waiting = [];
    done.forEach((resolve) => resolve());
  });
}

/** Resolves once no bitmap is loading or decoding, for an image of the label that must show every picture. */
export function bitmapsDecoded(): Promise<void> {
  return pending.size === 0 ? Promise.resolve() : new Promise((resolve) => waiting.push(resolve));
}

interface Loaded {
  source: string;
  element: HTMLImageElement;
}

/**
 * The loaded bitmap of `source`, or of `fallback` once the source has failed to load (an empty source
 * counts as failed). A new bitmap replaces the shown one only once it has loaded and decoded, so a
 * reload never blanks the node; until the first one has there is none. The last `keepsBefore` bitmaps
 * shown before are kept too, and coming back to the source of one shows it at once: a code's picture
 * follows its size, and an undo or redo of a resize of many codes decoded every picture again.
 *
 * The node has the element once `decode()` has answered: the web view decodes it then on a thread of
 * its own, where the first draw of an element not yet decoded decodes it on the page's (in the main
 * window a WebP of 6,000 × 6,000 px with alpha held an import 1.7 s so, 0.1 s decoded first;
 * native/bench/import_stall.py). An element that will not decode is handed on as loaded.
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
    track(element, true);
    element.onload = () => {
      const decoded = () => {
        if (current) show({ source: wanted, element });
      };
      element.decode().then(decoded, decoded);
    };
    // A source that failed stays noted until its fallback, in the effect after this one, takes its place.
    element.onerror = () => {
      if (current && wanted === source) setFailedSource(source);
      else track(element, false);
    };
    element.src = wanted;
    return () => {
      current = false;
      track(element, false);
      element.onload = null;
      element.onerror = null;
    };
  }, [wanted, source, bitmaps, kept, keepsBefore]);

  const bitmap = (kept ?? bitmaps.shown)?.element;
  // Shown, a bitmap is done with: whoever waits for the bitmaps finds its node drawing it.
  useEffect(() => {
    if (bitmap) track(bitmap, false);
  }, [bitmap]);

  return bitmap;
}
