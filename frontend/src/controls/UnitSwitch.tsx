// Two joined buttons "mm" and "inch" choosing a length unit; the current one highlighted in light blue.

import type { RulerUnit } from '../model/labelSettings';
import { cx } from './classes';

export interface UnitSwitchProps {
  value: RulerUnit;
  onChange: (unit: RulerUnit) => void;
  /** Names the group for assistive technology. */
  label: string;
}

export function UnitSwitch({ value, onChange, label }: UnitSwitchProps) {
  return (
    <div role="group" aria-label={label} className="flex overflow-hidden rounded-md border border-gray-200">
      {(['mm', 'in'] as const).map((unit) => (
        <button
          key={unit}
          type="button"
          aria-pressed={value === unit}
          onClick={() => unit !== value && onChange(unit)}
          className={cx(
            'h-7 px-2.5 text-xs font-medium',
            value === unit ? 'bg-blue-100 text-[#2563eb]' : 'bg-white text-gray-600 hover:bg-gray-50',
          )}
        >
          {unit === 'mm' ? 'mm' : 'inch'}
        </button>
      ))}
    </div>
  );
}
