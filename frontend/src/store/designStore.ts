import { create } from 'zustand';
import {
  coerceShapeField,
  getShapeDefaults,
  isShapeType,
  newShapeId,
  nextShapeName,
  type Shape,
  type ShapeOf,
  type ShapeProps,
  type ShapeType,
} from '../model/shapes';
import { boundedShape, designRefusal, outlineGrowsWithSize, shapeFieldRefusal, SIZE_FIELDS, WEIGHED_FIELDS } from '../model/designFileBounds';
import { selectedInZOrder } from './selectedShapes';
import { byId, GestureUpdates, HistoryStack, type HistoryEntry, type LayerMove, type UpdateRecord } from './history';
import { holdNotices } from './heldNotices';

export interface CanvasSize {
  width: number;
  height: number;
}

export interface ShapeChange {
  id: string;
  props: ShapeProps;
}

export interface DesignHistory {
  /** Commands that can be undone. */
  past: HistoryStack;
  /** Undone commands that can be redone, newest last. */
  future: HistoryEntry[];
  canUndo: boolean;
  canRedo: boolean;
  undo: () => void;
  redo: () => void;
}

export interface DesignState {
  /**
   * Goes up with every publish. Shapes are changed in place by updates, layer
   * moves and toggles, so views that must redraw after those select this.
   */
  revision: number;
  /**
   * Goes up with every change of the design made by the user: each recorded command (a folded one
   * included), each undo and redo. The unsaved-changes mark follows it.
   */
  editCount: number;
  /** Goes up with every `loadDesign`: a document was installed, so nothing of it is unsaved. */
  loadCount: number;
  /**
   * How often the store has changed this record in place (0 for a record it never changed). Updates
   * and toggles write into the live records, so a view of one shape follows its record by this
   * number and stays as it is when other shapes change; a new record is a new object.
   */
  revisionOf: (shape: Shape) => number;
  /** The label's size in design px. */
  canvasSizePixels: CanvasSize;
  /** Zoom of the canvas, 1 = 100 %. */
  canvasScale: number;
  /** The design in z-order, lowest first. */
  shapes: Shape[];
  /** Selected ids in the order they were selected. */
  selectedShapes: string[];
  /** The shapes last copied or pasted: the live records, not copies. */
  clipboard: Shape[];
  history: DesignHistory;

  setCanvasSizePixels: (size: CanvasSize) => void;
  setCanvasScale: (scale: number) => void;
  /** Replaces the design with the valid entries of `list`; empties selection and history. */
  loadDesign: (list: unknown) => void;
  addShape: <T extends ShapeType>(type: T, fields?: Partial<ShapeOf<T>>, record?: boolean) => void;
  updateShapes: (changes: ShapeChange[], record?: boolean) => void;
  /**
   * Starts a gesture (a drag, a transform): the recorded updates until `endGesture` make one history
   * entry, from the values before the gesture to the last ones written, however long it takes.
   */
  beginGesture: () => void;
  /** Ends the gesture and records its entry, if it changed anything; an undo, a redo or a load end it too. */
  endGesture: () => void;
  deleteShapes: (ids: string[], record?: boolean) => void;
  selectShape: (id: string, additive?: boolean) => void;
  selectAllShapes: () => void;
  clearSelection: () => void;
  copyShapes: () => void;
  pasteShapes: (record?: boolean) => void;
  duplicateShapes: (ids: string[], record?: boolean) => void;
  /** Each id one step up; pass ids from the highest index down so a block climbs together. */
  moveShapesUpLayer: (ids: string[], record?: boolean) => void;
  /** Each id one step down; pass ids from the lowest index up. */
  moveShapesDownLayer: (ids: string[], record?: boolean) => void;
  moveShapesToLayer: (ids: string[], index: number, record?: boolean) => void;
  toggleShapesVisibility: (ids: string[], record?: boolean) => void;
  toggleShapesLocked: (ids: string[], record?: boolean) => void;
  /**
   * Runs `write` with the views (the store's listeners) told of what it publishes only at
   * `letViewsFollow`, or with the next publish outside it; the state is current at once.
   */
  whileViewsWait: <T>(write: () => T) => T;
  /** Tells the views of the writes made while they waited; false when none waited. */
  letViewsFollow: () => boolean;
  viewsWait: () => boolean;
}

export const HISTORY_LIMIT = 100;
const PASTE_OFFSET = 5;
const DUPLICATE_OFFSET = 10;

/** The part of the state the editing operations work on before it is published. */
interface Working {
  readonly canvasSizePixels: CanvasSize;
  shapes: Shape[];
  selectedShapes: string[];
  clipboard: Shape[];
}

type ShapeRecord = Record<string, unknown>;

const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const isObject = (value: unknown): value is ShapeRecord =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const LOAD_CHECKS: readonly [test: (entry: ShapeRecord) => boolean, warning: string][] = [
  [(e) => typeof e.id === 'string' && e.id !== '', 'loadDesign: Shape missing or invalid id:'],
  [(e) => isShapeType(e.type), 'loadDesign: Shape missing or invalid type:'],
  [(e) => isFiniteNumber(e.x), 'loadDesign: Shape has invalid x position:'],
  [(e) => isFiniteNumber(e.y), 'loadDesign: Shape has invalid y position:'],
  [(e) => isFiniteNumber(e.width) && e.width > 0, 'loadDesign: Shape has invalid width:'],
  [(e) => isFiniteNumber(e.height) && e.height > 0, 'loadDesign: Shape has invalid height:'],
];

function validShapes(list: unknown): Shape[] {
  let entries: unknown[];
  if (Array.isArray(list)) {
    entries = list;
  } else {
    console.error('loadDesign: Invalid shapes parameter, expected array but got:', typeof list, list);
    entries = [];
  }
  const kept = entries.filter((entry) => {
    if (!isObject(entry)) {
      console.warn('loadDesign: Skipping invalid shape:', entry);
      return false;
    }
    const failed = LOAD_CHECKS.find(([test]) => !test(entry));
    if (failed) console.warn(failed[1], entry);
    return !failed;
  }) as Shape[];
  const dropped = entries.length - kept.length;
  if (dropped > 0) {
    console.warn(`loadDesign: Filtered out ${dropped} invalid shapes, keeping ${kept.length} valid ones`);
  }
  return kept;
}

/**
 * Who hears that an edit was refused because the design would pass one of the bounds its file is read
 * with (`designRefusal`); the workspace shows it in an alert. Until then it goes to the console.
 */
let editRefusalListener: (message: string) => void = (message) => console.warn(message);

export function setEditRefusalListener(listener: (message: string) => void): void {
  editRefusalListener = listener;
}

/** True, with the refusal told, when there is one. */
function told(refusal: string | null): boolean {
  if (refusal) editRefusalListener(refusal);
  return Boolean(refusal);
}

/** True, with the refusal told, when the design as it would be passes a bound. */
const refused = (design: readonly unknown[] | null) => told(design && designRefusal(design));

/** The refusal of fields for a shape of `type` that set a number past its range, as the field takes it, or null. */
function fieldsRefusal(type: string, props: ShapeProps): string | null {
  for (const [field, value] of Object.entries(props)) {
    const accepted = coerceShapeField(type, field, value);
    const refusal = accepted && shapeFieldRefusal(field, accepted.value);
    if (refusal) return refusal;
  }
  return null;
}

/** The refusal of the first change that sets a number past its range, or null. */
function rangeRefusal(shapesById: ReadonlyMap<string, Shape>, changes: readonly ShapeChange[]): string | null {
  for (const { id, props } of changes) {
    const type = shapesById.get(id)?.type;
    const refusal = type === undefined ? null : fieldsRefusal(type, props);
    if (refusal) return refusal;
  }
  return null;
}

/** The design as the changes would make it, or null when they touch nothing a bound weighs. */
function updatedDesign(shapes: readonly Shape[], changes: readonly ShapeChange[]): unknown[] | null {
  const weighed = (props: ShapeProps) => WEIGHED_FIELDS.some((field) => field in props);
  const sized = (props: ShapeProps) => SIZE_FIELDS.some((field) => field in props);
  const resized = changes.some(({ props }) => sized(props) && !weighed(props));
  // Only a resize may concern the shapes whose outlines grow with their size alone; looked up once, not per change.
  const growing = resized ? new Set(shapes.filter(outlineGrowsWithSize).map((shape) => shape.id)) : null;
  const changed = new Map<string, ShapeProps>();
  for (const { id, props } of changes) {
    if (weighed(props) || (sized(props) && growing?.has(id))) changed.set(id, { ...changed.get(id), ...props });
  }
  if (changed.size === 0) return null;
  return shapes.map((shape) => (changed.has(shape.id) ? { ...shape, ...changed.get(shape.id) } : shape));
}

/** Swaps each id one step towards `direction` (in place); answers the ids that moved, in order. */
function stepLayer(shapes: Shape[], ids: readonly string[], direction: 1 | -1): string[] {
  const moved: string[] = [];
  for (const id of ids) {
    const index = shapes.findIndex((shape) => shape.id === id);
    const target = index + direction;
    if (index < 0 || target < 0 || target >= shapes.length) continue;
    [shapes[index], shapes[target]] = [shapes[target], shapes[index]];
    moved.push(id);
  }
  return moved;
}

/**
 * Creates a design store. The page uses the one below; tests make their own
 * with a clock they drive, since history folding depends on time.
 */
export function createDesignStore({ now = Date.now }: { now?: () => number } = {}) {
  return create<DesignState>()((set, get, api) => {
    const notices = holdNotices(api);
    let future: HistoryEntry[] = [];
    // Keyed by the live record, so that a record's count goes with it and nothing is kept for records
    // that left the design.
    const recordRevisions = new WeakMap<Shape, number>();
    const revisionOf = (shape: Shape) => recordRevisions.get(shape) ?? 0;
    const touched = (shape: Shape) => recordRevisions.set(shape, revisionOf(shape) + 1);
    let editCount = 0;
    let loadCount = 0;
    // Every push of a store action (notify true) is a recorded change of the design.
    const past = new HistoryStack(HISTORY_LIMIT, () => {
      future = [];
      editCount++;
    }, now);

    const working = (): Working => {
      const { canvasSizePixels, shapes, selectedShapes, clipboard } = get();
      return { canvasSizePixels, shapes, selectedShapes, clipboard };
    };

    const historyView = (): DesignHistory => ({
      past,
      future,
      canUndo: past.length > 0,
      canRedo: future.length > 0,
      undo,
      redo,
    });

    const publish = (changes: Partial<DesignState> = {}) =>
      set((state) => ({ ...changes, revision: state.revision + 1, editCount, loadCount, history: historyView() }));

    const publishWorking = ({ shapes, selectedShapes, clipboard }: Working) =>
      publish({ shapes, selectedShapes, clipboard });

    // ---- operations on the working state; the actions and undo/redo publish after them ----

    function newRecord(w: Working, type: ShapeType, fields: Partial<Shape>): Shape {
      const shape: ShapeRecord = boundedShape({ ...getShapeDefaults(type), ...fields });
      shape.id = typeof fields.id === 'string' && fields.id !== '' ? fields.id : newShapeId();
      if (fields.x === undefined) shape.x = w.canvasSizePixels.width / 2;
      if (fields.y === undefined) shape.y = w.canvasSizePixels.height / 2;
      shape.name =
        typeof fields.name === 'string' && fields.name.trim() !== '' ? fields.name : nextShapeName(type, w.shapes);
      return shape as unknown as Shape;
    }

    function add(w: Working, type: ShapeType, fields: Partial<Shape>, record: boolean, created = newRecord(w, type, fields)) {
      if (record) past.push({ command: 'add', data: [{ ...created }] });
      w.shapes = [...w.shapes, created];
      w.selectedShapes = [created.id];
    }

    /** The updates of the gesture under way, recorded as one entry at its end; null between gestures. */
    let gesture: GestureUpdates | null = null;

    function update(w: Working, changes: readonly ShapeChange[], record: boolean, shapesById = byId(w.shapes)) {
      const pairs = changes.flatMap((change) => {
        const shape = shapesById.get(change.id);
        return shape ? [{ change, shape: shape as unknown as ShapeRecord }] : [];
      });
      if (record && gesture) {
        for (const { change, shape } of pairs) gesture.add(change.id, shape, change.props);
      } else if (record) {
        const data: UpdateRecord[] = pairs.map(({ change, shape }) => ({
          id: change.id,
          original: Object.fromEntries(Object.keys(change.props).map((field) => [field, shape[field]])),
          update: { ...change.props },
        }));
        past.push({ command: 'update', data });
      }
      for (const { change, shape } of pairs) {
        touched(shape as unknown as Shape);
        for (const [field, value] of Object.entries(change.props)) {
          const accepted = coerceShapeField(shape.type as string, field, value);
          if (!accepted) continue;
          // Undo hands back undefined for a field the shape lacked: lack it again.
          if (accepted.value === undefined) delete shape[field];
          else shape[field] = accepted.value;
        }
      }
    }

    function remove(w: Working, ids: readonly string[], record: boolean) {
      const doomed = new Set(ids);
      if (record) {
        past.push({ command: 'delete', data: w.shapes.filter((s) => doomed.has(s.id)).map((s) => ({ ...s })) });
      }
      w.shapes = w.shapes.filter((shape) => !doomed.has(shape.id));
      w.selectedShapes = w.selectedShapes.filter((id) => !doomed.has(id));
    }

    /** Copies of the sources for the top, named over the design as it is. */
    function copiesOf(w: Working, sources: readonly Shape[], offset: (source: Shape) => number): Shape[] {
      // The same for every copy of a kind: taken once per kind, not once per copy over the whole design.
      const names = new Map<string, string>();
      const nameOf = (type: ShapeType) => names.get(type) ?? names.set(type, nextShapeName(type, w.shapes)).get(type)!;
      return sources.map((source) => {
        const by = offset(source);
        return {
          ...source,
          id: newShapeId(),
          name: nameOf(source.type),
          visible: true,
          x: source.x + by,
          y: source.y + by,
        };
      });
    }

    /** Copies placed on top and selected, unless the design would pass a bound with them. */
    function insertCopies(w: Working, copies: Shape[], record: boolean): boolean {
      if (refused([...w.shapes, ...copies])) return false;
      if (record) past.push({ command: 'add', data: copies.map((copy) => ({ ...copy })) });
      w.shapes = [...w.shapes, ...copies];
      w.selectedShapes = copies.map((copy) => copy.id);
      return true;
    }

    function moveTo(w: Working, ids: readonly string[], index: number, record: boolean): boolean {
      if (!Number.isInteger(index) || index < 0 || index > w.shapes.length - 1) return false;
      if (record) {
        const data: LayerMove[] = ids.map((id) => ({
          id,
          from: w.shapes.findIndex((shape) => shape.id === id),
          to: index,
        }));
        past.push({ command: 'layerTo', data });
      }
      for (const id of ids) {
        const at = w.shapes.findIndex((shape) => shape.id === id);
        if (at < 0) continue;
        const [shape] = w.shapes.splice(at, 1);
        w.shapes.splice(index, 0, shape);
      }
      return true;
    }

    function toggle(w: Working, ids: readonly string[], field: 'visible' | 'locked') {
      const shapesById = byId(w.shapes);
      for (const id of ids) {
        const shape = shapesById.get(id);
        if (!shape) continue;
        shape[field] = !shape[field];
        touched(shape);
      }
    }

    function runBackwards(w: Working, entry: HistoryEntry) {
      switch (entry.command) {
        case 'add':
          return remove(w, entry.data.map((shape) => shape.id), false);
        case 'update':
          return update(w, entry.data.map(({ id, original }) => ({ id, props: original })), false);
        case 'delete':
          // They come back on top, in their former order among themselves.
          return entry.data.forEach((shape) => add(w, shape.type, shape, false));
        // Single steps undone in the reverse of the order they were made, or a
        // block of adjacent shapes would stay where it went.
        case 'layerUp':
          return void stepLayer(w.shapes, [...entry.data].reverse(), -1);
        case 'layerDown':
          return void stepLayer(w.shapes, [...entry.data].reverse(), 1);
        case 'layerTo':
          return entry.data.forEach(({ id, from }) => moveTo(w, [id], from, false));
        case 'toggleVisible':
          return toggle(w, entry.data, 'visible');
        case 'toggleLocked':
          return toggle(w, entry.data, 'locked');
      }
    }

    function runForwards(w: Working, entry: HistoryEntry) {
      switch (entry.command) {
        case 'add':
          return entry.data.forEach((shape) => add(w, shape.type, shape, false));
        case 'update':
          return update(w, entry.data.map(({ id, update: props }) => ({ id, props })), false);
        case 'delete':
          return remove(w, entry.data.map((shape) => shape.id), false);
        case 'layerUp':
          return void stepLayer(w.shapes, entry.data, 1);
        case 'layerDown':
          return void stepLayer(w.shapes, entry.data, -1);
        case 'layerTo':
          return entry.data.forEach(({ id, to }) => moveTo(w, [id], to, false));
        case 'toggleVisible':
          return toggle(w, entry.data, 'visible');
        case 'toggleLocked':
          return toggle(w, entry.data, 'locked');
      }
    }

    /** Records the gesture under way as one entry, if it changed any shape still there, and ends it. */
    function closeGesture() {
      const entry = gesture?.entry(byId(get().shapes));
      gesture = null;
      if (entry) past.push(entry);
    }

    function undo() {
      closeGesture();
      const entry = past.pop();
      if (!entry) return;
      future.push(entry);
      editCount++;
      const w = working();
      runBackwards(w, entry);
      publishWorking(w);
    }

    function redo() {
      closeGesture();
      const entry = future.pop();
      if (!entry) return;
      // Appended as it was, never folded: folding could merge it with the entry
      // below and lose an undo step.
      past.push(entry, false, false);
      editCount++;
      const w = working();
      runForwards(w, entry);
      publishWorking(w);
    }

    /** Runs an operation on the working state, then publishes it. */
    const edit =
      <A extends unknown[]>(operation: (w: Working, ...args: A) => void) =>
      (...args: A) => {
        const w = working();
        operation(w, ...args);
        publishWorking(w);
      };

    const moveByStep = (direction: 1 | -1, command: 'layerUp' | 'layerDown') =>
      edit((w, ids: string[], record = true) => {
        const moved = stepLayer(w.shapes, ids, direction);
        if (record) past.push({ command, data: moved });
      });

    const toggleAction = (field: 'visible' | 'locked', command: 'toggleVisible' | 'toggleLocked') =>
      edit((w, ids: string[], record = true) => {
        toggle(w, ids, field);
        if (record) past.push({ command, data: [...ids] });
      });

    return {
      revision: 0,
      editCount: 0,
      loadCount: 0,
      revisionOf,
      canvasSizePixels: { width: 0, height: 0 },
      canvasScale: 1,
      shapes: [],
      selectedShapes: [],
      clipboard: [],
      history: historyView(),

      setCanvasSizePixels: (size) => publish({ canvasSizePixels: size }),
      setCanvasScale: (scale) => publish({ canvasScale: scale }),

      loadDesign: (list) => {
        const shapes = validShapes(list);
        gesture = null;
        past.clear();
        future = [];
        loadCount++;
        publish({ shapes, selectedShapes: [] });
      },

      addShape: ((type: ShapeType, fields: Partial<Shape> = {}, record = true) => {
        const w = working();
        if (told(fieldsRefusal(type, fields))) return;
        const created = newRecord(w, type, fields);
        if (refused([...w.shapes, created])) return;
        add(w, type, fields, record, created);
        publishWorking(w);
      }) as DesignState['addShape'],
      updateShapes: (changes, record = true) => {
        const w = working();
        const shapesById = byId(w.shapes);
        if (told(rangeRefusal(shapesById, changes)) || refused(updatedDesign(w.shapes, changes))) return;
        update(w, changes, record, shapesById);
        publishWorking(w);
      },
      beginGesture: () => {
        closeGesture();
        gesture = new GestureUpdates();
      },
      endGesture: () => {
        if (!gesture) return;
        closeGesture();
        publish();
      },
      deleteShapes: edit((w, ids: string[], record = true) => remove(w, ids, record)),

      selectShape: (id, additive = false) => {
        const { selectedShapes } = get();
        if (selectedShapes.includes(id)) {
          // Pressing one shape of a multiple selection keeps the selection for dragging.
          if (!additive) return;
          publish({ selectedShapes: selectedShapes.filter((selected) => selected !== id) });
        } else {
          publish({ selectedShapes: additive ? [...selectedShapes, id] : [id] });
        }
      },
      selectAllShapes: () => publish({ selectedShapes: get().shapes.map((shape) => shape.id) }),
      clearSelection: () => publish({ selectedShapes: [] }),

      copyShapes: () => publish({ clipboard: selectedInZOrder(get()) }),

      pasteShapes: (record = true) => {
        const w = working();
        if (w.clipboard.length === 0) return;
        const present = new Set(w.shapes.map((shape) => shape.id));
        const copies = copiesOf(w, w.clipboard, (source) => (present.has(source.id) ? PASTE_OFFSET : 0));
        if (!insertCopies(w, copies, record)) return;
        w.clipboard = copies;
        publishWorking(w);
      },

      duplicateShapes: (ids, record = true) => {
        const w = working();
        const wanted = new Set(ids);
        const sources = w.shapes.filter((shape) => wanted.has(shape.id));
        if (sources.length === 0) return;
        if (insertCopies(w, copiesOf(w, sources, () => DUPLICATE_OFFSET), record)) publishWorking(w);
      },

      moveShapesUpLayer: moveByStep(1, 'layerUp'),
      moveShapesDownLayer: moveByStep(-1, 'layerDown'),

      moveShapesToLayer: (ids, index, record = true) => {
        const w = working();
        if (moveTo(w, ids, index, record)) publishWorking(w);
      },

      toggleShapesVisibility: toggleAction('visible', 'toggleVisible'),
      toggleShapesLocked: toggleAction('locked', 'toggleLocked'),
      whileViewsWait: notices.hold,
      letViewsFollow: notices.tell,
      viewsWait: notices.waiting,
    };
  });
}

export type DesignStore = ReturnType<typeof createDesignStore>;

/** The page's design store. */
export const useDesignStore: DesignStore = createDesignStore();
