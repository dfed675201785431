// Ruler and grid along the label, in design px; widths and text sizes are divided by the zoom so that
// they keep their screen size.

import { getLabelSize, type RulerUnit } from '../model/labelSettings';

export interface LineNode {
  kind: 'line';
  id: string;
  points: [number, number, number, number];
  stroke: string;
  strokeWidth: number;
}

export interface TextNode {
  kind: 'text';
  id: string;
  x: number;
  y: number;
  width: number;
  text: string;
  fontSize: number;
  fill: string;
  align: 'center' | 'right';
  wrap: 'none';
}

export type RulerNode = LineNode | TextNode;

export const RULER_COLOR = '#555555';
export const GRID_COLOR = '#e0e0e0';

interface TickKind {
  length: number;
  width: number;
  fontSize?: number;
  name: 'major' | 'medium' | 'minor';
}

const MAJOR: TickKind = { length: 10, width: 1, fontSize: 10, name: 'major' };
const MEDIUM: TickKind = { length: 8, width: 0.7, fontSize: 9, name: 'medium' };
const MINOR: TickKind = { length: 5, width: 0.5, name: 'minor' };
const TOP_LABEL_RISE = 16;
const LEFT_LABEL_GAP = 8;
/** Estimated character width as a share of the font size, for the label boxes. */
const CHAR_WIDTH = 0.8;
/** Positions are exact binary fractions; the tolerance only guards against rounding. */
const STEP_TOLERANCE = 0.001;

const STEPS: Record<RulerUnit, { minor: number; medium?: number; major: number; grid: number }> = {
  mm: { minor: 1, major: 10, grid: 10 },
  in: { minor: 0.25, medium: 0.5, major: 1, grid: 0.5 },
};

const isMultiple = (v: number, step: number) => Math.abs(v % step) < STEP_TOLERANCE;

function gcd(a: number, b: number): number {
  return b === 0 ? a : gcd(b, a % b);
}

/**
 * The text of a ruler label: millimetres as decimals, inches as whole numbers and sixteenths
 * ("1 1/2"); the last labelled position, from which no step stays within `total`, carries the unit.
 */
export function formatRulerLabel(v: number, unit: RulerUnit, steps: readonly (number | undefined)[], total: number): string {
  if (v === 0) return '0';
  let text: string;
  if (unit === 'mm') {
    text = String(v);
  } else {
    const whole = Math.trunc(v);
    const k = Math.round((v - whole) * 16);
    if (k === 0) text = String(whole);
    else if (k === 16) text = String(whole + 1);
    else {
      const g = gcd(k, 16);
      const fraction = `${k / g}/${16 / g}`;
      text = whole !== 0 ? `${whole} ${fraction}` : fraction;
    }
  }
  const last = steps.every((step) => step === undefined || v + step > total);
  return last ? `${text} ${unit}` : text;
}

function tickKind(v: number, unit: RulerUnit): TickKind {
  const { major, medium } = STEPS[unit];
  if (isMultiple(v, major)) return MAJOR;
  if (medium !== undefined && isMultiple(v, medium)) return MEDIUM;
  return MINOR;
}

function labelText(v: number, unit: RulerUnit, total: number): string {
  const { major, medium } = STEPS[unit];
  return formatRulerLabel(v, unit, [major, medium], total);
}

/** Ticks and labels of one ruler: 'h' along the top edge, 'v' along the left edge. */
function rulerAxis(axis: 'h' | 'v', total: number, scale: number, unit: RulerUnit, zoom: number): RulerNode[] {
  const nodes: RulerNode[] = [];
  for (let v = 0; v <= total; v += STEPS[unit].minor) {
    const at = v * scale;
    const kind = tickKind(v, unit);
    const length = kind.length / zoom;
    nodes.push({
      kind: 'line',
      id: `ruler-${axis}-${kind.name}-tick`,
      points: axis === 'h' ? [at, -length, at, 0] : [-length, at, 0, at],
      stroke: RULER_COLOR,
      strokeWidth: kind.width / zoom,
    });
    if (kind.fontSize === undefined) continue;
    const text = labelText(v, unit, total);
    const fontSize = kind.fontSize / zoom;
    const width = text.length * fontSize * CHAR_WIDTH;
    nodes.push({
      kind: 'text',
      id: `ruler-${axis}-label`,
      x: axis === 'h' ? at - width / 2 : -length - width - LEFT_LABEL_GAP / zoom,
      y: axis === 'h' ? -(kind.length + TOP_LABEL_RISE) / zoom : at - fontSize / 2,
      width,
      text,
      fontSize,
      fill: RULER_COLOR,
      align: axis === 'h' ? 'center' : 'right',
      wrap: 'none',
    });
  }
  return nodes;
}

/** Baselines, ticks and labels of the top and left rulers at zoom `zoom`. */
export function rulerNodes(zoom: number, unit: RulerUnit): RulerNode[] {
  const { width, height, scale } = getLabelSize(unit);
  const baseline = (id: string, points: LineNode['points']): LineNode => ({
    kind: 'line',
    id,
    points,
    stroke: RULER_COLOR,
    strokeWidth: 1 / zoom,
  });
  return [
    baseline('ruler-h-baseline', [0, 0, width * scale, 0]),
    baseline('ruler-v-baseline', [0, 0, 0, height * scale]),
    ...rulerAxis('h', width, scale, unit, zoom),
    ...rulerAxis('v', height, scale, unit, zoom),
  ];
}

/**
 * Grid lines from the label's top-left corner at 10 mm or 1/2 inch; when a side is not a whole number
 * of spacings the last line lies less than one spacing beyond it.
 */
export function gridNodes(zoom: number, unit: RulerUnit): LineNode[] {
  const { width, height, scale } = getLabelSize(unit);
  const spacing = STEPS[unit].grid;
  const line = (points: LineNode['points']): LineNode => ({
    kind: 'line',
    id: 'canvas-grid',
    points,
    stroke: GRID_COLOR,
    strokeWidth: 0.5 / zoom,
  });
  const nodes: LineNode[] = [];
  for (let i = 0; i <= Math.ceil(height / spacing); i++) {
    const y = i * spacing * scale;
    nodes.push(line([0, y, width * scale, y]));
  }
  for (let i = 0; i <= Math.ceil(width / spacing); i++) {
    const x = i * spacing * scale;
    nodes.push(line([x, 0, x, height * scale]));
  }
  return nodes;
}
