// The writes of a key held down (an arrow) and the views' following of them. The key
// repeats every 20 to 50 ms, and with thousands of shapes selected the views' following of one write
// (each changed shape's view rendered again, the canvas redrawn, the panels) costs far more: followed
// one by one, the presses queued and the shapes went on moving for many seconds after the key was let
// go. Each press's write is made as it comes, recorded as it always is (quick repeats fold in the
// history as before). The views follow at once when they are free; after a following that cost more
// than a frame or two, they wait until the presses queued meanwhile have come in and follow all of
// them together. With few shapes every press is followed as it comes, as before.

import { useDesignStore } from '../store/designStore';

/**
 * The presses queued while the views followed are in once none has come for twice as long as the last
 * one took after the one before (the page takes each in turn), and for half as long as the last
 * following took (a window that waits for the page's frame hands no key on meanwhile); within these
 * bounds, in ms.
 */
const QUIET_MS = [30, 500] as const;
/**
 * While the key goes on coming, the page is left to take it for this many times as long as the views'
 * last following took: then the views have a third of the time, and the presses keep up with the key.
 */
const FREE_PER_FOLLOWING = 2;
/** A following that took less than this (a frame or two) lets the views follow the next press at once. */
const LIGHT_MS = 50;
/** A following's frame counts as drawn after this long even if no frame comes (a hidden window). */
const FRAME_LIMIT_MS = 1000;

/** The views follow a write now: its frame has yet to be drawn. */
let following = false;
/** Held writes may wait for the views (the store knows whether they do). */
let waiting = false;
/** When the last held write came, and how long after the one before it. */
let lastWrite = 0;
let writeGap = 0;
/** When the last following's frame was drawn, and how long the following took. */
let drawnAt = 0;
let followCost = 0;
let quietTimer: ReturnType<typeof setTimeout> | undefined;

/** Calls `done` once the frame after now has been drawn (or the limit has passed). */
function afterNextFrame(done: () => void) {
  let called = false;
  const finish = () => {
    if (called) return;
    called = true;
    clearTimeout(limit);
    done();
  };
  const limit = setTimeout(finish, FRAME_LIMIT_MS);
  requestAnimationFrame(() => setTimeout(finish, 0));
}

function follow() {
  clearTimeout(quietTimer);
  quietTimer = undefined;
  waiting = false;
  if (!useDesignStore.getState().letViewsFollow()) return;
  following = true;
  const began = performance.now();
  afterNextFrame(() => {
    following = false;
    drawnAt = performance.now();
    followCost = drawnAt - began;
    if (waiting) awaitQuiet();
  });
}

/**
 * Follows once the held writes have paused (`QUIET_MS`): the presses that queued behind the following
 * come in one by one (a window hands a key on once the page has taken the one before). A key that goes
 * on coming is followed once the page has been free for `FREE_PER_FOLLOWING` followings.
 */
function awaitQuiet() {
  const now = performance.now();
  const quiet = Math.min(QUIET_MS[1], Math.max(QUIET_MS[0], 2 * writeGap, followCost / 2));
  const quietLeft = quiet - (now - lastWrite);
  const freeLeft = FREE_PER_FOLLOWING * followCost - (now - drawnAt);
  if (followCost < LIGHT_MS || quietLeft <= 0 || freeLeft <= 0) follow();
  else quietTimer = setTimeout(awaitQuiet, Math.min(quietLeft, freeLeft));
}

/** Runs a held key's action: its writes are made now, the views follow as above. */
export function runRepeatedKey(action: () => void): void {
  const came = performance.now();
  writeGap = came - lastWrite;
  lastWrite = came;
  useDesignStore.getState().whileViewsWait(action);
  waiting = true;
  if (!following && quietTimer === undefined) awaitQuiet();
}

/**
 * The views follow the held writes now: before anything else acts on the canvas or the design (a
 * pointer press, another shortcut, an image of the label), which must find the shapes where the
 * design has them.
 */
export function followHeldWrites(): void {
  if (waiting) follow();
}
