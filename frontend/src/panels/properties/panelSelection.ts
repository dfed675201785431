// What the properties panel makes of a selection: the representative record whose values the controls
// show, the panel's title, and which sections and which of their controls a selection gets. No views.

import { selectionBounds, type Bounds } from '../../canvas/selectionBounds';
import { withShapeDefaults, type Shape, type ShapeType } from '../../model/shapes';
import type { ActivePanel } from '../../store/editorUiStore';
import { isSameKind } from '../selection';

export interface PanelSelection {
  /** The selected records in z-order with their kind's defaults under them; at least one. */
  records: readonly Shape[];
  /** The kind of every record, or null for a mixed selection. */
  kind: ShapeType | null;
  /**
   * A copy of the lowest record; for several shapes its x, y, width and height
   * are the selection box's centre and size and its rotation 0. `hasStrokeWidth` is true only when
   * every record has it.
   */
  representative: Shape;
  /** The box around the records' rotated outlines. */
  bounds: Bounds;
}

export function panelSelection(selected: readonly Shape[]): PanelSelection | null {
  if (selected.length === 0) return null;
  // Records from older files may lack fields: they count with their kind's defaults.
  const records = selected.map(withShapeDefaults);
  const first = records[0];
  const bounds = selectionBounds(records);
  const representative = {
    ...first,
    hasStrokeWidth: records.every((record) => record.hasStrokeWidth === true),
  } as Shape;
  if (records.length > 1) {
    Object.assign(representative, {
      x: bounds.left + bounds.width / 2,
      y: bounds.top + bounds.height / 2,
      width: bounds.width,
      height: bounds.height,
      rotation: 0,
    });
  }
  return { records, kind: isSameKind(records) ? first.type : null, representative, bounds };
}

export function panelTitle(activePanel: ActivePanel, records: readonly Shape[]): string {
  if (activePanel === 'layers') return 'Layers';
  if (records.length === 0) return 'Properties';
  if (records.length > 1) return `${records.length} Objects`;
  const name = records[0].name;
  return typeof name === 'string' && name !== '' ? name : 'Properties';
}

export type SectionId =
  | 'basics'
  | 'strokeStyle'
  | 'cornerStyle'
  | 'shapeGeneration'
  | 'barcodeStyle'
  | 'fontStyle'
  | 'pathStyle'
  | 'qrCodeStyle'
  | 'imageStyle';

export const SECTION_TITLES: Record<SectionId, string> = {
  basics: 'Basics',
  strokeStyle: 'Stroke Style',
  cornerStyle: 'Corner Style',
  shapeGeneration: 'Shape Generation',
  barcodeStyle: 'Barcode Style',
  fontStyle: 'Font Style',
  pathStyle: 'Path Style',
  qrCodeStyle: 'QR Code Style',
  imageStyle: 'Image Style',
};

const isTextLike = (shape: Shape) => shape.type === 'text' || shape.type === 'path-text';
const showsValue = (shape: Shape) => shape.type === 'barcode' && shape.displayValue === true;

/** In the panel's order: when each section shows. */
const SECTION_RULES: readonly [SectionId, (s: PanelSelection) => boolean][] = [
  ['basics', () => true],
  ['strokeStyle', (s) => s.representative.hasStrokeWidth && s.kind !== 'text' && s.kind !== 'path-text'],
  ['cornerStyle', (s) => s.kind === 'rectangle'],
  ['shapeGeneration', (s) => s.kind === 'polygon'],
  ['barcodeStyle', (s) => s.kind === 'barcode'],
  ['fontStyle', (s) => s.records.every((shape) => isTextLike(shape) || showsValue(shape))],
  ['pathStyle', (s) => s.kind === 'path-text'],
  ['qrCodeStyle', (s) => s.kind === 'qrcode'],
  ['imageStyle', (s) => s.records.length === 1 && s.kind === 'image'],
];

/** The sections a selection gets, in the panel's order. */
export function visibleSections(selection: PanelSelection): SectionId[] {
  return SECTION_RULES.filter(([, shown]) => shown(selection)).map(([id]) => id);
}

export interface FontStyleControls {
  /** Font family and size lists: the selection is all barcodes (texts take them in the quick toolbar). */
  familyAndSize: boolean;
  /** Underline and strike-through: all texts. */
  decoration: boolean;
  /** Horizontal alignment, text transform and letter spacing: all texts or path texts. */
  textLayout: boolean;
  /** "Bottom Center" among the alignments: all path texts. */
  bottomCenter: boolean;
  /** Line height, vertical alignment and wrapping: all texts. */
  block: boolean;
}

export function fontStyleControls(records: readonly Shape[]): FontStyleControls {
  const all = (test: (shape: Shape) => boolean) => records.length > 0 && records.every(test);
  const allTexts = all((shape) => shape.type === 'text');
  return {
    familyAndSize: all((shape) => shape.type === 'barcode'),
    decoration: allTexts,
    textLayout: all(isTextLike),
    bottomCenter: all((shape) => shape.type === 'path-text'),
    block: allTexts,
  };
}
