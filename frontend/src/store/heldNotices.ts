// A store whose listeners (its views) may hear of some writes late. What the writes made inside `hold`
// publish is in the state at once, as always; the listeners hear of it once, together, when `tell`
// runs, or with the next publish made outside `hold`, whichever comes first. So a run of writes made
// faster than the views can follow each (a held key on thousands of shapes) costs the views one
// following, while every write, and what it records, is made as it comes.

import type { StoreApi } from 'zustand';

export interface HeldNotices {
  /** Runs `write`; the listeners hear of what it publishes at the next `tell` or outside publish. */
  hold<T>(write: () => T): T;
  /** Tells the listeners, once, of what the held writes published; false when nothing waited. */
  tell(): boolean;
  /** Something held waits to be told. */
  waiting(): boolean;
}

/**
 * Puts `api`'s listeners behind a gate: call it while the store is created, before anything
 * subscribes. A listener told late gets the state as it is then and the state before the first
 * write it had not heard of.
 */
export function holdNotices<T>(api: StoreApi<T>): HeldNotices {
  const listeners = new Set<(state: T, previous: T) => void>();
  let holding = 0;
  /** The state before the first held publish not yet told, while one waits. */
  let untold: { since: T } | null = null;
  const tellAll = (state: T, previous: T) => listeners.forEach((listener) => listener(state, previous));

  api.subscribe((state, previous) => {
    if (holding > 0) {
      untold ??= { since: previous };
      return;
    }
    const since = untold ? untold.since : previous;
    untold = null;
    tellAll(state, since);
  });
  api.subscribe = (listener) => {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  };

  return {
    hold(write) {
      holding++;
      try {
        return write();
      } finally {
        holding--;
      }
    },
    waiting: () => untold !== null,
    tell() {
      if (!untold || holding > 0) return false;
      const { since } = untold;
      untold = null;
      tellAll(api.getState(), since);
      return true;
    },
  };
}
