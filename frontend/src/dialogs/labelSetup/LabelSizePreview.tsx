// The label setup's scaled drawing of the label: its outline at a fixed scale (never over 180 px),
// the width caption under it, the height caption down its right side, and the outline's name.

import { Circle, Square } from 'lucide-react';
import type { RulerUnit } from '../../model/labelSettings';
import { cx } from '../../controls/classes';
import { previewBox, previewCaption } from './labelSetupRules';

export interface LabelSizePreviewProps {
  /** Display unit values. */
  width: number;
  height: number;
  isCircle: boolean;
  rulerUnit: RulerUnit;
}

const RULE = 'bg-slate-300';

export function LabelSizePreview({ width, height, isCircle, rulerUnit }: LabelSizePreviewProps) {
  const box = previewBox(width, height, isCircle, rulerUnit);
  const shape = isCircle ? 'rounded-full' : 'rounded-xl';
  return (
    <div className="flex flex-col items-center gap-6" data-testid="label-size-preview">
      <div className="flex items-stretch gap-3">
        <div className="flex flex-col items-center gap-3">
          <div
            data-testid="label-size-preview-box"
            className={cx(
              'relative border-2 border-dashed border-[#94a3b8] bg-gradient-to-br from-slate-50 to-slate-200 shadow-inner',
              shape,
            )}
            style={{ width: box.width, height: box.height }}
          >
            <div className={cx('absolute inset-2 border border-dashed border-slate-500 opacity-20', shape)} />
          </div>
          <div className="flex items-center gap-2" style={{ width: Math.max(box.width, 64) }}>
            <span className={cx('h-px flex-1', RULE)} />
            <span className="whitespace-nowrap text-xs font-medium text-slate-600">{previewCaption(width, rulerUnit)}</span>
            <span className={cx('h-px flex-1', RULE)} />
          </div>
        </div>
        <div className="flex flex-col items-center gap-2" style={{ height: Math.max(box.height, 64) }}>
          <span className={cx('w-px flex-1', RULE)} />
          <span className="whitespace-nowrap text-xs font-medium text-slate-600 [writing-mode:vertical-rl]">
            {previewCaption(isCircle ? width : height, rulerUnit)}
          </span>
          <span className={cx('w-px flex-1', RULE)} />
        </div>
      </div>
      <div className="flex items-center gap-2 text-sm font-medium text-slate-600">
        {isCircle ? <Circle size={16} /> : <Square size={16} />}
        <span>{isCircle ? 'Circle Label' : 'Rectangle Label'}</span>
      </div>
    </div>
  );
}
