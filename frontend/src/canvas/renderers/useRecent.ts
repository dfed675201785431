// A value a view makes from some fields, kept with the ones made before, so that the fields coming back
// to what they were (an undo or redo of a resize of many shapes) do not make it again.

import { useState } from 'react';

/**
 * Values kept by a view: the one in use and three before it. An undo goes back through the steps one by
 * one, and a step need not be of the size alone: a turn writes sizes a hair off the ones before.
 */
export const KEPT = 4;

/**
 * `make()` for `key`, made only for a key not among the last `KEPT` asked for. `key` must hold
 * everything `make` reads.
 */
export function useRecent<T>(key: string, make: () => T): T {
  const [made] = useState(() => new Map<string, T>());
  const value = made.has(key) ? (made.get(key) as T) : make();
  // The latest key goes last; the oldest is let go.
  made.delete(key);
  made.set(key, value);
  if (made.size > KEPT) made.delete(made.keys().next().value as string);
  return value;
}
