// A value a view makes from some fields, kept with the one made before, so that the fields coming back
// to what they were (an undo or redo of a resize of many shapes) do not make it again.

import { useState } from 'react';

/** Values kept by a view: the one in use and the one before it. */
const KEPT = 2;

/**
 * `make()` for `key`, made only for a key not among the last two asked for. `key` must hold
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
