// Applying a new label size to the open design: the window globals, the page-wide event (the canvas
// fits and centres the label), the canvas size and the stored label settings. Shapes are neither moved
// nor scaled. A size the stored settings refuse is still applied; the record then keeps its old value.

import {
  designGlobal,
  dispatchLabelSizeChanged,
  getLabelSize,
  type LabelType,
  type RulerUnit,
  setDesignGlobals,
  writeLabelSettings,
} from '../model/labelSettings';
import { useDesignStore } from '../store/designStore';

const asLabelType = (type: unknown): LabelType => (type === 'circle' ? 'circle' : 'rectangle');

function shownLabelType(): string {
  const type = designGlobal('labelType');
  return typeof type === 'string' && type ? type : 'rectangle';
}

/** The label as the bottom bar shows it: size in the unit (60 × 30 mm when unset) and the outline. */
export function shownLabel(unit: RulerUnit) {
  const { width, height } = getLabelSize(unit);
  return { width, height, labelType: shownLabelType() };
}

/** Width, height and margin in mm; margin and outline keep the globals' when not given. */
export function applyLabelSize(width: number, height: number, margin: number | undefined, labelType: string | undefined, rulerUnit: RulerUnit) {
  const type = asLabelType(labelType ?? designGlobal('labelType'));
  const side = type === 'circle' ? width : height;
  setDesignGlobals({
    labelWidth: width,
    labelHeight: side,
    ...(margin !== undefined && { labelMargin: margin }),
    ...(labelType !== undefined && { labelType }),
  });

  dispatchLabelSizeChanged({ width, height: side, margin, labelType });
  const perMm = getLabelSize('mm').scale;
  useDesignStore.getState().setCanvasSizePixels({ width: width * perMm, height: side * perMm });

  const storedMargin = margin ?? Number(designGlobal('labelMargin'));
  writeLabelSettings({
    widthMm: width,
    heightMm: side,
    marginMm: Number.isFinite(storedMargin) ? storedMargin : 0,
    labelType: labelType !== undefined ? asLabelType(labelType) : type,
    rulerUnit,
  });
  console.log('Label size changed to:', width, '×', side, 'mm', 'margin:', margin, 'type:', labelType);
}
