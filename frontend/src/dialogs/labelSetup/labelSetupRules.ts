// The label setup's rules: the size limits with their messages, the presets, how fields and captions
// show a value, and the size of the scaled drawing. Values are in the display unit unless named "Mm".

import { MM_PER_INCH, type RulerUnit } from '../../model/labelSettings';

export const MIN_SIDE_MM = 10;
export const MAX_SIDE_MM = 200;
export const MAX_MARGIN_MM = 50;

/**
 * The dialog names its inch limits rounded to two decimals (0.39", 1.97"), which lie a little outside
 * the millimetre limits (9.906 mm, 50.038 mm). Inch values are therefore compared with this much
 * allowance, so that a limit the dialog names is accepted; the accepted value is then held to the limit.
 */
export const INCH_TOLERANCE_MM = 0.005 * MM_PER_INCH;

const LIMIT_TEXT: Record<RulerUnit, { min: string; max: string; margin: string }> = {
  mm: { min: '10mm', max: '200mm', margin: '50mm' },
  in: { min: '0.39"', max: '7.87"', margin: '1.97"' },
};

export const unitFactor = (unit: RulerUnit) => (unit === 'in' ? MM_PER_INCH : 1);
export const toMm = (value: number, unit: RulerUnit) => value * unitFactor(unit);
export const fromMm = (mm: number, unit: RulerUnit) => mm / unitFactor(unit);

export interface SizeMm {
  width: number;
  height: number;
  margin: number;
}

/** The first limit the size breaks, as the message to show, or null. Empty or unreadable values come as 0. */
export function checkLabelSizeMm({ width, height, margin }: SizeMm, unit: RulerUnit): string | null {
  const t = unit === 'in' ? INCH_TOLERANCE_MM : 0;
  const limit = LIMIT_TEXT[unit];
  // Written as "not within", so that a value that is no number fails too.
  if (!(width >= MIN_SIDE_MM - t)) return `Label width cannot be less than 10mm (${limit.min})`;
  if (!(width <= MAX_SIDE_MM + t)) return `Label width cannot be greater than 200mm (${limit.max})`;
  if (!(height >= MIN_SIDE_MM - t)) return `Label height cannot be less than 10mm (${limit.min})`;
  if (!(height <= MAX_SIDE_MM + t)) return `Label height cannot be greater than 200mm (${limit.max})`;
  if (!(margin >= -t)) return 'Margin cannot be less than 0mm';
  if (!(margin <= MAX_MARGIN_MM + t)) return `Margin cannot be greater than 50mm (${limit.margin})`;
  if (!(margin <= width / 2 + t && margin <= height / 2 + t)) return 'Margin cannot exceed half of the label size';
  return null;
}

/** The same check for values in the display unit. */
export function validateLabelSize(width: number, height: number, margin: number, unit: RulerUnit): string | null {
  return checkLabelSizeMm({ width: toMm(width, unit), height: toMm(height, unit), margin: toMm(margin, unit) }, unit);
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/**
 * A size that passed the check, held to the limits: only an inch value within the allowance can lie
 * outside them, and it becomes the limit itself (0.39" gives 10 mm), so the label stays one that the
 * stored settings accept.
 */
export function acceptedSizeMm(size: SizeMm): SizeMm {
  const width = clamp(size.width, MIN_SIDE_MM, MAX_SIDE_MM);
  const height = clamp(size.height, MIN_SIDE_MM, MAX_SIDE_MM);
  const margin = clamp(size.margin, 0, Math.min(MAX_MARGIN_MM, width / 2, height / 2));
  return { width, height, margin };
}

/** A field's text as typed: empty or unreadable counts as 0. */
export function readField(text: string): number {
  const n = Number(text.trim());
  return text.trim() === '' || Number.isNaN(n) ? 0 : n;
}

/** A field shows its value rounded: whole millimetres, or inches with two decimals. */
export function fieldText(value: number, unit: RulerUnit): string {
  return unit === 'in' ? value.toFixed(2) : String(Math.round(value));
}

export const PRESETS: Record<RulerUnit, { width: readonly number[]; height: readonly number[] }> = {
  mm: { width: [20, 25, 30, 40, 50, 60, 70, 80, 100], height: [20, 30, 40, 50, 60, 70, 80, 100] },
  in: { width: [0.5, 0.75, 1, 1.25, 1.5, 2, 2.5, 3, 4], height: [0.5, 0.75, 1, 1.25, 1.5, 2, 2.5, 3, 4] },
};

/** Two decimals at most, without trailing zeros: 0.75, 2. */
const shortInches = (value: number) => String(Number(value.toFixed(2)));

export function presetLabel(value: number, unit: RulerUnit): string {
  return unit === 'in' ? shortInches(value) : String(Math.round(value));
}

export const isPresetChosen = (value: number, preset: number) => Math.abs(value - preset) < 0.01;

/** The drawing's caption of one side: "60 mm" or 2.36". */
export function previewCaption(value: number, unit: RulerUnit): string {
  return unit === 'in' ? `${shortInches(value)}"` : `${Math.round(value)} mm`;
}

/** Drawing scale: 2.5 px per mm, the same drawn size in inches. */
const PREVIEW_PX_PER_MM = 2.5;
export const PREVIEW_MAX_PX = 180;

/** The drawn box in px; a circle takes its width both ways, and the longer side is at most 180 px. */
export function previewBox(width: number, height: number, isCircle: boolean, unit: RulerUnit) {
  const scale = PREVIEW_PX_PER_MM * unitFactor(unit);
  // A side typed as 0 or below (or not at all) is drawn as nothing rather than turned inside out.
  let a = Math.max(0, width * scale || 0);
  let b = Math.max(0, (isCircle ? width : height) * scale || 0);
  const longer = Math.max(a, b);
  if (longer > PREVIEW_MAX_PX) {
    a *= PREVIEW_MAX_PX / longer;
    b *= PREVIEW_MAX_PX / longer;
  }
  return { width: a, height: b };
}
