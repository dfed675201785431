// Which stretches of a layer's children a gesture draws from bitmaps: the longest unbroken runs of
// nodes that stay still, so that a region redrawn in a frame costs the moving nodes and a copy from a
// few bitmaps, not every node that reaches into it.

/** A run of still children: its first index and its length. */
export interface Run {
  start: number;
  length: number;
}

/** Runs shorter than this are drawn node by node: a bitmap costs a whole canvas of memory. */
export const MIN_RUN = 16;
/** At most this many bitmaps, whatever the selection: the memory stays a few canvases. */
export const MAX_RUNS = 4;

/** The longest runs of still children (at least `MIN_RUN` long, at most `MAX_RUNS` of them), in order. */
export function stillRuns<T>(children: readonly T[], isLive: (child: T) => boolean): Run[] {
  const runs: Run[] = [];
  let start = -1;
  children.forEach((child, i) => {
    if (!isLive(child)) {
      if (start < 0) start = i;
      return;
    }
    if (start >= 0) runs.push({ start, length: i - start });
    start = -1;
  });
  if (start >= 0) runs.push({ start, length: children.length - start });
  return runs
    .filter((run) => run.length >= MIN_RUN)
    .sort((a, b) => b.length - a.length)
    .slice(0, MAX_RUNS)
    .sort((a, b) => a.start - b.start);
}
