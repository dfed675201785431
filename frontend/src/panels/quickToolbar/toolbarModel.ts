// What the quick toolbar offers for a selection and how its typed fields are read. No views.

import { canEncodeBarcode } from '../../model/barcodeEncoding';
import { getShapeTypeName, withShapeDefaults, type Shape } from '../../model/shapes';
import { isSameKind } from '../selection';

/** The sizes of the font size lists (the toolbar's and the barcode section's), in this order. */
export const fontSizePresets: readonly number[] = [6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 48];

export const STROKE_WIDTH_MIN = 0;
export const STROKE_WIDTH_MAX = 20;

/**
 * The lowest selected record with its kind's defaults under it; `hasFill` and `hasStrokeWidth` are true
 * when any selected record has them, so a control shows as soon as one shape can take it.
 */
export function toolbarRepresentative(selected: readonly Shape[]): Shape {
  // Records from older files may lack fields: they count with their kind's defaults.
  const records = selected.map(withShapeDefaults);
  return {
    ...records[0],
    hasFill: records.some((record) => record.hasFill === true),
    hasStrokeWidth: records.some((record) => record.hasStrokeWidth === true),
  };
}

export interface ToolbarGroups {
  /** The kind's display name, "Object(s)" for a mixed selection. */
  badge: string;
  fill: boolean;
  /** "Remove Fill Color", while the shown fill is not transparent already. */
  removeFill: boolean;
  /** Outline colour; no text or path text carries one here. */
  outline: boolean;
  strokeWidth: boolean;
  font: boolean;
  /** The value field of barcodes and QR codes, or null. */
  value: { placeholder: string; invalid: boolean } | null;
}

const isText = (shape: Shape) => shape.type === 'text' || shape.type === 'path-text';

export function toolbarGroups(records: readonly Shape[]): ToolbarGroups {
  const r = toolbarRepresentative(records);
  const sameKind = isSameKind(records);
  const every = (test: (shape: Shape) => boolean) => records.every(test);
  const allBarcodes = every((shape) => shape.type === 'barcode');
  const outline = !records.some(isText);
  const coded = every((shape) => shape.type === 'barcode' || shape.type === 'qrcode');
  const text = r.type === 'barcode' || r.type === 'qrcode' ? r.text : '';
  return {
    badge: getShapeTypeName(sameKind ? r.type : '', records.length > 1),
    fill: r.hasFill,
    removeFill: r.hasFill && r.fill !== 'transparent',
    outline,
    strokeWidth: outline && r.hasStrokeWidth,
    font: every((shape) => isText(shape) || shape.type === 'barcode') && !allBarcodes,
    value: coded
      ? {
          placeholder: sameKind ? `${getShapeTypeName(r.type)} Value` : 'Value',
          invalid:
            String(text ?? '') === '' || (allBarcodes && r.type === 'barcode' && !canEncodeBarcode(r.text, r.format)),
        }
      : null,
  };
}

/** A typed font size, or null when it is not a positive whole number without a leading zero. */
export function fontSizeFromText(text: string): number | null {
  return /^[1-9][0-9]*$/.test(text) ? Number(text) : null;
}

/** The stroke width as its field shows it. */
export function strokeWidthShown(width: number): number {
  return Math.round(width * 10) / 10;
}
