// A gesture of the canvas (a drag, a transform) belongs to the design it began in. Another design
// opened while the button is still down (the library, an import, a new design, the start-up hand-over:
// every `loadDesign`) may hold shapes of the same ids, whose nodes the canvas keeps: a write of the
// gesture would land in that design. So the gesture ends as the design is replaced, and writes nothing.

import { useDesignStore } from '../store/designStore';

export interface GestureDesign {
  /** Another design was opened since the gesture began: nothing of the gesture may be written. */
  replaced(): boolean;
  /** Stops watching (the gesture ended). */
  stop(): void;
}

/**
 * Watches the open design from the start of a gesture: `onReplaced` is called once, as another design
 * is installed, before the canvas draws it (the store tells its listeners at once, and the canvas
 * renders after them).
 */
export function watchGestureDesign(onReplaced: () => void): GestureDesign {
  const loaded = useDesignStore.getState().loadCount;
  const replaced = () => useDesignStore.getState().loadCount !== loaded;
  const stop = useDesignStore.subscribe((state) => {
    if (state.loadCount === loaded) return;
    stop();
    onReplaced();
  });
  return { replaced, stop };
}
