// The floating bar over the top of the canvas, shown while something is selected: fill and outline
// colours, outline width, font family and size, the value of barcodes and QR codes, and alignment.
// Every control writes its field to every selected shape in one update.

import {
  AlignCenterHorizontal,
  AlignCenterVertical,
  AlignEndHorizontal,
  AlignEndVertical,
  AlignStartHorizontal,
  AlignStartVertical,
  Ban,
  LineSquiggle,
  PaintBucket,
  Palette,
  type LucideIcon,
} from 'lucide-react';
import { useEffect, useState } from 'react';
import { ColorPicker } from '../../controls/ColorPicker';
import { DraftNumberInput } from '../../controls/DraftNumberInput';
import { Input } from '../../controls/Input';
import { cx } from '../../controls/classes';
import { getLabelMargin } from '../../model/labelSettings';
import { withShapeDefaults, type BarcodeShape, type FontFields } from '../../model/shapes';
import { useDesignStore, type CanvasSize } from '../../store/designStore';
import { selectedInZOrder } from '../../store/selectedShapes';
import { useSelectedRecords, writeSelected } from '../selection';
import { alignmentChanges, ALIGNMENT_TITLES, type Alignment } from './alignment';
import { FontBoxes, type FontList } from './FontBoxes';
import {
  STROKE_WIDTH_MAX,
  STROKE_WIDTH_MIN,
  strokeWidthShown,
  toolbarGroups,
  toolbarRepresentative,
} from './toolbarModel';

const ALIGNMENT_ROWS: readonly (readonly [Alignment, LucideIcon][])[] = [
  [
    ['left', AlignStartVertical],
    ['center', AlignCenterVertical],
    ['right', AlignEndVertical],
  ],
  [
    ['top', AlignStartHorizontal],
    ['middle', AlignCenterHorizontal],
    ['bottom', AlignEndHorizontal],
  ],
];

const ICON = 'shrink-0 text-gray-500';

function align(alignment: Alignment, label: CanvasSize) {
  const state = useDesignStore.getState();
  const changes = alignmentChanges(selectedInZOrder(state).map(withShapeDefaults), alignment, label, getLabelMargin());
  if (changes.length > 0) state.updateShapes(changes);
}

export default function QuickToolbar({ canvasSizePixels }: { canvasSizePixels: CanvasSize }) {
  const records = useSelectedRecords();
  const [openList, setOpenList] = useState<FontList | null>(null);

  // Any click elsewhere on the page closes an open list.
  useEffect(() => {
    if (openList === null) return;
    const close = () => setOpenList(null);
    document.addEventListener('click', close);
    return () => document.removeEventListener('click', close);
  }, [openList]);

  if (records.length === 0) return null;
  const r = toolbarRepresentative(records);
  const groups = toolbarGroups(records);

  return (
    <div className="pointer-events-none absolute inset-x-0 top-4 z-20 flex justify-center px-4">
      <div
        role="toolbar"
        aria-label="Quick toolbar"
        className="pointer-events-auto flex max-w-full flex-wrap items-center justify-center gap-4 rounded-xl bg-white px-3 py-2 shadow-lg"
      >
        <span className="rounded-full bg-blue-100 px-2.5 py-1 text-xs font-medium text-blue-800">{groups.badge}</span>

        {groups.fill && (
          <div className="flex items-center gap-2">
            <PaintBucket size={16} className={ICON} />
            <ColorPicker title="Fill Color" value={r.fill} onChange={(fill) => writeSelected({ fill })} />
            {groups.removeFill && (
              <button
                type="button"
                title="Remove Fill Color"
                aria-label="Remove Fill Color"
                className="flex h-8 w-8 items-center justify-center rounded text-gray-500 hover:bg-gray-100 hover:text-red-600"
                onClick={() => writeSelected({ fill: 'transparent' })}
              >
                <Ban size={16} />
              </button>
            )}
          </div>
        )}

        {groups.outline && (
          <div className="flex items-center gap-2">
            <Palette size={16} className={ICON} />
            <ColorPicker title="Stroke Color" value={r.stroke} onChange={(stroke) => writeSelected({ stroke })} />
            {groups.strokeWidth && (
              <>
                <LineSquiggle size={16} className={ICON} />
                <DraftNumberInput
                  title="Stroke Width"
                  className="h-8 w-16"
                  min={String(STROKE_WIDTH_MIN)}
                  max={String(STROKE_WIDTH_MAX)}
                  step={1}
                  value={strokeWidthShown(r.strokeWidth)}
                  onText={(text) => writeSelected({ strokeWidth: text })}
                />
              </>
            )}
          </div>
        )}

        {groups.font && (
          <FontBoxes representative={r as Partial<FontFields>} openList={openList} onOpenList={setOpenList} />
        )}

        {groups.value && (
          <Input
            title="Value"
            placeholder={groups.value.placeholder}
            className={cx('h-8 w-48', groups.value.invalid && '!border-red-300 !bg-red-50 !text-red-800')}
            value={String((r as BarcodeShape).text ?? '')}
            onChange={(event) => writeSelected({ text: event.target.value })}
          />
        )}

        <div className="flex items-center gap-2 border-l border-gray-200 pl-4">
          {ALIGNMENT_ROWS.map((row, index) => (
            <div key={index} className="flex rounded-lg bg-gray-100 p-0.5">
              {row.map(([alignment, Icon]) => (
                <button
                  key={alignment}
                  type="button"
                  title={ALIGNMENT_TITLES[alignment]}
                  aria-label={ALIGNMENT_TITLES[alignment]}
                  className="flex h-8 w-8 items-center justify-center rounded-md text-gray-600 hover:bg-white hover:text-gray-900"
                  onClick={() => align(alignment, canvasSizePixels)}
                >
                  <Icon size={16} />
                </button>
              ))}
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
