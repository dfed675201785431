// Konva's transformer measures the box around all of its nodes again whenever one of them changes: an
// undo, the end of a drag or a transform's write-back changes every attached node at once, and so does
// a zoom or a pan of the stage, and with thousands attached that measured thousands of nodes thousands
// of times (minutes for 2,000 shapes). While a batch runs, a transformer only notes that its box must
// be measured, and measures it once when the batch ends. Each commit of the canvas's React renderer is
// a batch (react-konva opens one through `Konva.beginUpdateBatch`, which newer Konva versions have and
// this one lacks), and so is whatever runs in `inTransformerBatch`. Outside batches a transformer
// measures at the first change of a task, and once more for the rest of it, in a microtask: the
// stage's own zoom and place reach it that way, from the Stage's props or a pan.

import Konva from 'konva';

let depth = 0;
/** The transformers waiting for the batch's end, each with its own measure. */
const waiting = new Map<Konva.Transformer, () => void>();

/** Opens a batch; the function returned closes it (once), measuring the transformers that waited. */
export function beginTransformerBatch(): () => void {
  depth++;
  let open = true;
  return () => {
    if (!open) return;
    open = false;
    depth--;
    if (depth > 0) return;
    for (const [transformer, measure] of [...waiting]) {
      waiting.delete(transformer);
      measure();
    }
  };
}

const withBatches = Konva as unknown as { beginUpdateBatch?: () => () => void };
withBatches.beginUpdateBatch ??= beginTransformerBatch;

/** Runs `change` as one batch: the transformers measure their boxes once, after it. */
export function inTransformerBatch<T>(change: () => T): T {
  const end = beginTransformerBatch();
  try {
    return change();
  } finally {
    end();
  }
}

/**
 * Lets `transformer` wait for the end of a batch to measure its box, and measure at most twice a task
 * outside them; the function returned undoes it. Konva calls the instance's `update` for each change
 * of a node, so that is where the waiting goes.
 */
export function measureAfterBatches(transformer: Konva.Transformer): () => void {
  const update = transformer.update;
  /** Measured in this task already; a change after that is measured in a microtask. */
  let measured = false;
  let pending = false;
  const measure = () => {
    pending = false;
    // A batch may end after the same commit destroyed the transformer: there is nothing left to measure.
    if (!transformer.getParent()) return;
    update.call(transformer);
  };
  const endOfTask = () => {
    measured = false;
    if (pending) measure();
  };
  transformer.update = () => {
    if (depth > 0) {
      waiting.set(transformer, measure);
    } else if (measured) {
      pending = true;
    } else {
      measured = true;
      queueMicrotask(endOfTask);
      measure();
    }
  };
  return () => {
    transformer.update = update;
    waiting.delete(transformer);
  };
}
