import type { Shape, ShapeProps } from '../model/shapes';

/** One changed shape of an "update": the values before and the fields as requested. */
export interface UpdateRecord {
  id: string;
  /** Value of each field just before the update; a field the shape lacked is undefined. */
  original: ShapeProps;
  /** The fields as requested, before the store's number checks. */
  update: ShapeProps;
}

/** One id of a "layerTo": its index before the command (-1 when absent) and the target. */
export interface LayerMove {
  id: string;
  from: number;
  to: number;
}

/** A command that can be run backwards and forwards again through the store's actions. */
export type HistoryEntry =
  | { command: 'add' | 'delete'; data: Shape[] }
  | { command: 'update'; data: UpdateRecord[] }
  | { command: 'layerUp' | 'layerDown' | 'toggleVisible' | 'toggleLocked'; data: string[] }
  | { command: 'layerTo'; data: LayerMove[] };

/** Updates closer together than this fold into one entry (a drag, a held arrow key). */
export const FOLD_WINDOW_MS = 2000;

type UpdateEntry = Extract<HistoryEntry, { command: 'update' }>;

/** Every record of `a` has a record of the same id in `b` whose fields include all of its fields. */
function coveredBy(a: readonly UpdateRecord[], b: ReadonlyMap<string, UpdateRecord>): boolean {
  return a.every((record) => {
    const other = b.get(record.id);
    return other !== undefined && Object.keys(record.update).every((field) => field in other.update);
  });
}

/** The items by id, for looking up many at once: the first of an id given twice. */
export function byId<T extends { readonly id: string }>(items: readonly T[]): Map<string, T> {
  const found = new Map<string, T>();
  for (const item of items) if (!found.has(item.id)) found.set(item.id, item);
  return found;
}

/**
 * `entry` folded into `newest` when both cover the same ids and, for each id, the same fields (looked
 * up by id: a drag of thousands): its records in its order, each with the `original` of the newest
 * entry's record. Null when they do not.
 */
function folded(newest: UpdateEntry, entry: UpdateEntry): UpdateEntry | null {
  const older = byId(newest.data);
  if (!coveredBy(newest.data, byId(entry.data)) || !coveredBy(entry.data, older)) return null;
  return {
    command: 'update',
    data: entry.data.map((record) => ({ id: record.id, original: older.get(record.id)!.original, update: record.update })),
  };
}

/**
 * The updates of one gesture (a drag, a transform) gathered into one "update" entry: for each shape
 * and field, the value before the gesture first changed it and the last value asked for. However long
 * the gesture and however many shapes it moves, it is one undo step, gathered in time linear in what
 * it wrote.
 */
export class GestureUpdates {
  private readonly records = new Map<string, { id: string; original: Record<string, unknown>; update: Record<string, unknown> }>();

  /** One shape's update: `shape` holds its values just before it, `update` the fields as requested. */
  add(id: string, shape: Readonly<Record<string, unknown>>, update: ShapeProps): void {
    let record = this.records.get(id);
    if (!record) {
      record = { id, original: {}, update: {} };
      this.records.set(id, record);
    }
    for (const [field, value] of Object.entries(update)) {
      if (!Object.hasOwn(record.original, field)) record.original[field] = shape[field];
      record.update[field] = value;
    }
  }

  /**
   * The gesture's entry over the shapes still in the design (`present` by id), or null when it changed
   * none of them: a shape deleted during the gesture took its changes along into the delete's entry,
   * and an update of it would be an undo step that changes nothing.
   */
  entry(present: ReadonlyMap<string, unknown>): HistoryEntry | null {
    const data = [...this.records.values()].filter((record) => present.has(record.id)) as UpdateRecord[];
    return data.length ? { command: 'update', data } : null;
  }
}

/**
 * Bounded list of history entries, oldest first. Rapid updates of the same
 * fields of the same shapes fold into the newest entry, keeping its first
 * `original`, so that one undo takes back a whole gesture.
 */
export class HistoryStack {
  private entries: HistoryEntry[] = [];
  private lastPush: number;

  constructor(
    private readonly limit: number,
    private readonly onPush: () => void,
    private readonly now: () => number = Date.now,
  ) {
    this.lastPush = now();
  }

  get length(): number {
    return this.entries.length;
  }

  /** The entries, oldest first. */
  get items(): readonly HistoryEntry[] {
    return this.entries;
  }

  clear(): void {
    this.entries = [];
  }

  pop(): HistoryEntry | undefined {
    return this.entries.pop();
  }

  /**
   * Adds an entry (or folds it into the newest one when `fold` allows) and
   * calls the push callback when `notify` is true. An entry without data is
   * ignored entirely.
   */
  push(entry: HistoryEntry, notify = true, fold = true): void {
    if (!entry.data || entry.data.length === 0) return;
    const now = this.now();
    const newest = this.entries[this.entries.length - 1];
    const merged =
      fold &&
      now - this.lastPush < FOLD_WINDOW_MS &&
      // Two entries, not one: the first edit after a load stays its own step.
      this.entries.length >= 2 &&
      entry.command === 'update' &&
      newest.command === 'update'
        ? folded(newest, entry)
        : null;
    if (merged) {
      this.entries[this.entries.length - 1] = merged;
    } else {
      const excess = this.entries.length - this.limit + 1;
      if (excess > 0) this.entries.splice(0, excess);
      this.entries.push(entry);
    }
    this.lastPush = now;
    if (notify) this.onPush();
  }
}
