// Applying a new label size to the open design: the window globals, the page-wide event (the canvas
// fits and centres the label), the canvas size and the stored label settings. Shapes are neither moved
// nor scaled. A size the stored settings refuse is still applied; the record then keeps its old value.

import {
  dispatchLabelSizeChanged,
  getLabelSize,
  writeLabelSettings,
  type LabelType,
  type RulerUnit,
} from '../model/labelSettings';
import { useDesignStore } from '../store/designStore';

const asLabelType = (type: unknown): LabelType => (type === 'circle' ? 'circle' : 'rectangle');

/** The label as the bottom bar shows it: size in the unit (60 × 30 mm when unset) and the outline. */
export function shownLabel(unit: RulerUnit) {
  const { width, height } = getLabelSize(unit);
  return { width, height, labelType: typeof window.labelType === 'string' && window.labelType ? window.labelType : 'rectangle' };
}

/** Width, height and margin in mm; margin and outline keep the globals' when not given. */
export function applyLabelSize(width: number, height: number, margin: number | undefined, labelType: string | undefined, rulerUnit: RulerUnit) {
  const type = asLabelType(labelType ?? window.labelType);
  const side = type === 'circle' ? width : height;
  window.labelWidth = width;
  window.labelHeight = side;
  if (margin !== undefined) window.labelMargin = margin;
  if (labelType !== undefined) window.labelType = labelType;

  dispatchLabelSizeChanged({ width, height: side, margin, labelType });
  const perMm = getLabelSize('mm').scale;
  useDesignStore.getState().setCanvasSizePixels({ width: width * perMm, height: side * perMm });

  const storedMargin = margin ?? Number(window.labelMargin);
  writeLabelSettings({
    widthMm: width,
    heightMm: side,
    marginMm: Number.isFinite(storedMargin) ? storedMargin : 0,
    labelType: labelType !== undefined ? asLabelType(labelType) : type,
    rulerUnit,
  });
  console.log('Label size changed to:', width, '×', side, 'mm', 'margin:', margin, 'type:', labelType);
}
