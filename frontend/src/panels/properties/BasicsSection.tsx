// "Basics": position and size of the selection in the ruler's unit, rotation and opacity.

import { useId } from 'react';
import { DraftNumberInput } from '../../controls/DraftNumberInput';
import { useEditorUiStore } from '../../store/editorUiStore';
import { writeChanges } from '../selection';
import { basicsValues, moveChanges, sizeChanges, unitScale, wrapRotation } from './basics';
import type { PanelSelection } from './panelSelection';
import { PropertySlider } from './PropertySlider';

function NumberField({
  label,
  value,
  onText,
  wide = false,
}: {
  label: string;
  value: number;
  onText: (text: string) => boolean;
  wide?: boolean;
}) {
  const id = useId();
  return (
    <div className={wide ? 'col-span-2' : undefined}>
      <label htmlFor={id} className="mb-1 block text-xs text-gray-500">
        {label}
      </label>
      <DraftNumberInput id={id} className="h-9" value={value} onText={onText} />
    </div>
  );
}

export function BasicsSection({ selection }: { selection: PanelSelection }) {
  const rulerUnit = useEditorUiStore((s) => s.rulerUnit);
  const unit = unitScale(rulerUnit);
  const values = basicsValues(selection, unit);
  const { records, bounds } = selection;
  return (
    <>
      <div className="mb-3 grid grid-cols-2 gap-3">
        <NumberField label={`X (${unit.label})`} value={values.x} onText={(t) => writeChanges(moveChanges(records, bounds, 'x', t, unit))} />
        <NumberField label={`Y (${unit.label})`} value={values.y} onText={(t) => writeChanges(moveChanges(records, bounds, 'y', t, unit))} />
        <NumberField
          label={`Width (${unit.label})`}
          value={values.width}
          wide={values.height === null}
          onText={(t) => writeChanges(sizeChanges(records, 'width', t, unit))}
        />
        {values.height !== null && (
          <NumberField
            label={`Height (${unit.label})`}
            value={values.height}
            onText={(t) => writeChanges(sizeChanges(records, 'height', t, unit))}
          />
        )}
      </div>
      <PropertySlider
        label="Rotation"
        value={values.rotation}
        suffix="°"
        min={0}
        max={359}
        step={1}
        buttonStep={10}
        clamp={false}
        toFields={(v) => ({ rotation: wrapRotation(v) })}
      />
      <PropertySlider
        label="Opacity"
        value={values.opacity}
        suffix="%"
        min={0}
        max={100}
        step={1}
        buttonStep={10}
        toFields={(v) => ({ opacity: v / 100 })}
      />
    </>
  );
}
