// One labelled slider row of the properties panel: the label and the value with its suffix, then a
// decrease button, the range and an increase button. Each movement of the range writes to every
// selected shape; the history folds a drag into one undo step.

import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useId } from 'react';
import type { ShapeProps } from '../../model/shapes';
import { writeSelected } from '../selection';
import { sliderStep } from './basics';

export interface PropertySliderProps {
  label: string;
  /** The number shown, already rounded by the caller. */
  value: number;
  /** Written right after the value: "°", "%", " px"; default none. */
  suffix?: string;
  min: number;
  max: number;
  /** Granularity of the range. */
  step: number;
  /** What the buttons add or take away. */
  buttonStep: number;
  /** The fields a number writes. */
  toFields: (value: number) => ShapeProps;
  /** False lets the buttons step past the range (`toFields` then keeps the value in bounds); default true. */
  clamp?: boolean;
}

const STEP_BUTTON =
  'flex h-6 w-6 shrink-0 items-center justify-center rounded text-gray-500 hover:bg-gray-100 hover:text-gray-800';

export function PropertySlider({
  label,
  value,
  suffix = '',
  min,
  max,
  step,
  buttonStep,
  toFields,
  clamp = true,
}: PropertySliderProps) {
  const id = useId();
  const stepBy = (direction: 1 | -1) =>
    writeSelected(toFields(sliderStep(value, direction, { min, max, buttonStep, clamp })));
  return (
    <div className="mb-3">
      <div className="mb-1 flex items-center justify-between text-xs">
        <label htmlFor={id} className="text-gray-500">
          {label}
        </label>
        <span className="tabular-nums text-gray-800">
          {value}
          {suffix}
        </span>
      </div>
      <div className="flex items-center gap-1">
        <button type="button" className={STEP_BUTTON} title={`Decrease ${label}`} aria-label={`Decrease ${label}`} onClick={() => stepBy(-1)}>
          <ChevronLeft size={16} />
        </button>
        <input
          id={id}
          type="range"
          min={min}
          max={max}
          step={step}
          value={value}
          className="h-1.5 min-w-0 flex-1 cursor-pointer accent-[#0a84ff]"
          onChange={(event) => {
            const moved = Number(event.target.value);
            if (Number.isFinite(moved)) writeSelected(toFields(moved));
          }}
        />
        <button type="button" className={STEP_BUTTON} title={`Increase ${label}`} aria-label={`Increase ${label}`} onClick={() => stepBy(1)}>
          <ChevronRight size={16} />
        </button>
      </div>
    </div>
  );
}
