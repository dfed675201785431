import {
  getShapeDefaults,
  isShapeType,
  newShapeId,
  readShapeField,
  type Shape,
} from './shapes';
import { boundedShape } from './designFileBounds';

/** A shape's node: `className` only mirrors the kind; readers go by `attrs.type`. */
export interface ShapeNode {
  className: 'Image' | 'Rect';
  attrs: Shape;
}

export interface LayerNode {
  className: 'Layer';
  attrs: Record<string, never>;
  children: ShapeNode[];
}

/** The saved form of a design: one stage, one layer, one node per shape in z-order. */
export interface DesignDocument {
  className: 'Stage';
  attrs: { width: number; height: number };
  children: [LayerNode];
}

/** What the document is made from; the design store's state fits. */
export interface DesignSource {
  shapes: readonly Shape[];
  canvasSizePixels: { width: number; height: number };
}

/** Canvas furniture that must never be saved as a shape. */
export const UNSAVED_IDS: ReadonlySet<string> = new Set(['canvas-background', 'grid-layer']);
/** Canvas nodes that older documents may hold beside the shapes. */
const CANVAS_NODE_IDS = new Set(['canvas-background', 'canvas-border']);
/**
 * Ids a shape cannot keep: the save leaves out a shape of one and a stage tree's reader a node of
 * another, so a shape read under one (from a list, or a tree's "grid-layer") would be lost without a
 * word at the next save; it is given a fresh id instead.
 */
const RESERVED_IDS: ReadonlySet<string> = new Set([...UNSAVED_IDS, ...CANVAS_NODE_IDS]);

const IMAGE_NODE_TYPES = new Set<string>(['image', 'barcode', 'qrcode']);

/** Builds the document from the shapes (hidden ones included), not from what the canvas shows. */
export function buildDesignDocument({ shapes, canvasSizePixels }: DesignSource): DesignDocument {
  return {
    className: 'Stage',
    attrs: { width: canvasSizePixels.width, height: canvasSizePixels.height },
    children: [
      {
        className: 'Layer',
        attrs: {},
        children: shapes
          .filter((shape) => !UNSAVED_IDS.has(shape.id))
          .map((shape) => ({ className: IMAGE_NODE_TYPES.has(shape.type) ? 'Image' : 'Rect', attrs: { ...shape } })),
      },
    ],
  };
}

/** The document as compact JSON text, as the label store keeps it. */
export function writeDesignDocument(source: DesignSource): string {
  return JSON.stringify(buildDesignDocument(source));
}

type Entry = Record<string, unknown>;

const isObject = (value: unknown): value is Entry =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const hasId = (value: unknown): value is string => typeof value === 'string' && value !== '';

function stageTreeEntries(content: Entry): unknown[] {
  const entries: unknown[] = [];
  for (const layer of content.children as unknown[]) {
    if (!isObject(layer) || layer.className !== 'Layer' || !Array.isArray(layer.children)) continue;
    for (const node of layer.children) {
      const attrs = isObject(node) && isObject(node.attrs) ? node.attrs : undefined;
      if (attrs && hasId(attrs.id) && !CANVAS_NODE_IDS.has(attrs.id)) entries.push(node);
    }
  }
  return entries;
}

/** One entry against its kind's defaults, or undefined (with a warning) when it cannot be a shape. */
function normaliseEntry(entry: unknown, index: number): Entry | undefined {
  if (!isObject(entry)) {
    console.warn(`loadContent: Skipping invalid shape at index ${index}:`, entry);
    return undefined;
  }
  const source = isObject(entry.attrs) ? entry.attrs : entry;
  const kind = source.type === undefined || source.type === null || source.type === '' ? 'rectangle' : source.type;
  if (!isShapeType(kind)) {
    console.warn(`loadContent: Unknown shape type at index ${index}:`, kind);
    return undefined;
  }
  const record: Entry = { ...getShapeDefaults(kind) };
  for (const [field, value] of Object.entries(source)) {
    if (field === 'type') continue;
    const accepted = readShapeField(kind, field, value);
    if (accepted) record[field] = accepted.value;
  }
  return record;
}

/** Fields the callers of the loader check themselves, dropping a shape whose place is not a number. */
const PLACE_FIELDS = new Set(['x', 'y', 'width', 'height']);

/**
 * A record of a content that says it is normalised, with every field it holds of the type the kind's
 * default has (the default where it is not), a name that is not a text replaced by the id: such a file is
 * not taken on trust, since one wrong-typed field stops the views. Missing fields stay missing (the
 * views fill them in); an entry that is no shape, and one whose place is no number, are left to the
 * callers' checks.
 */
function typedEntry(entry: unknown): unknown {
  if (!isObject(entry) || !isShapeType(entry.type)) return entry;
  const kind = entry.type;
  const defaults = getShapeDefaults(kind) as Readonly<Entry>;
  const record: Entry = {};
  for (const [field, value] of Object.entries(entry)) {
    const accepted = readShapeField(kind, field, value);
    if (accepted) record[field] = accepted.value;
    else if (PLACE_FIELDS.has(field)) record[field] = value;
    else if (Object.hasOwn(defaults, field)) record[field] = defaults[field];
    else if (field === 'name' && hasId(entry.id)) record.name = entry.id;
  }
  return record;
}

/** The entries a content holds, before they are normalised, and whether they already are. */
export interface ContentEntries {
  entries: unknown[];
  /** A top-level `version` of 1 or more says the entries need no normalising. */
  normalised: boolean;
}

/**
 * The first half of `loadContent`: finds the entries of a list, a {designContent: [...]} wrapper or a
 * stage tree without looking into them, so that a caller can weigh a design before the work on each
 * entry. Reports through the console only; never throws.
 */
export function contentEntries(content: unknown): ContentEntries {
  const none = { entries: [], normalised: false };
  if (!content) {
    console.warn('loadContent: No content data provided');
    return none;
  }
  try {
    const object: Entry = typeof content === 'object' ? (content as Entry) : {};
    const version = typeof object.version === 'number' ? object.version : 0;
    let entries: unknown;
    if (Array.isArray(content)) {
      entries = content;
    } else {
      const wrapped = object.designContent;
      entries = !wrapped || (Array.isArray(wrapped) && wrapped.length === 0) ? [] : wrapped;
    }
    if (Array.isArray(entries) && entries.length === 0 && Array.isArray(object.children)) {
      console.warn('loadContent: Attempting to extract shapes from Konva stage structure');
      if ('attrs' in object) {
        console.warn('loadContent: Processing Konva stage JSON format');
        entries = stageTreeEntries(object);
      } else {
        entries = object.children;
      }
    }
    if (!Array.isArray(entries)) {
      console.error('loadContent: Invalid content format, expected array or object with designContent/children:', content);
      return none;
    }
    return { entries, normalised: version >= 1 };
  } catch (error) {
    console.error('loadContent: Error processing content:', error, content);
    return none;
  }
}

/** The second half of `loadContent`: the entries as shape records. Never throws. */
export function entryRecords({ entries, normalised }: ContentEntries, content?: unknown): Shape[] {
  try {
    const records = entries.flatMap((entry, index) => {
      try {
        if (normalised) return [typedEntry(entry)];
        const record = normaliseEntry(entry, index);
        return record ? [record] : [];
      } catch (error) {
        console.error(`loadContent: Error processing shape at index ${index}:`, error, entry);
        return [];
      }
    });
    // Within the ranges that bound drawing work, however the entries came.
    return withUniqueIds(records, !normalised).map(boundedShape) as Shape[];
  } catch (error) {
    console.error('loadContent: Error processing content:', error, content);
    return [];
  }
}

/**
 * Reads shape records out of a design: a list, a {designContent: [...]}
 * wrapper or a stage tree. Entries are normalised against their kinds'
 * defaults unless a top-level `version` of 1 or more says they already are
 * (then they come as given but with their fields' types checked, and must
 * be checked further, as `loadDesign` does).
 * Reports through the console only; never throws.
 */
export function loadContent(content: unknown): Shape[] {
  return entryRecords(contentEntries(content), content);
}

/**
 * Gives every record without an id, every later repeat of an id, and every
 * record of a reserved id (`RESERVED_IDS`) a fresh one: two shapes sharing an
 * id would be selected, updated and deleted together. Normalised records also
 * get their id as a missing name.
 */
function withUniqueIds(records: unknown[], normalised: boolean): unknown[] {
  const seen = new Set<string>();
  return records.map((record) => {
    if (!isObject(record)) return record;
    const id = record.id;
    if (!normalised && !hasId(id)) return record;
    let result = record;
    if (!hasId(id) || seen.has(id) || RESERVED_IDS.has(id)) {
      result = { ...record, id: newShapeId() };
    }
    seen.add(result.id as string);
    if (normalised && (result.name === undefined || result.name === null || result.name === '')) {
      result.name = result.id;
    }
    return result;
  });
}
