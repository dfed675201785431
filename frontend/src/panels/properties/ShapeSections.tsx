// "Stroke Style", "Corner Style" and "Shape Generation": the outline, a rectangle's corners and a
// polygon's sides.

import type { LineShape, PolygonShape, RectangleShape } from '../../model/shapes';
import { roundTo } from './basics';
import type { PanelSelection } from './panelSelection';
import { CheckboxRow, PropertyButton, PropertyRow } from './PropertyButton';
import { PropertySlider } from './PropertySlider';

const LINE_CAPS = [
  { cap: 'square', label: 'Square' },
  { cap: 'butt', label: 'Capped' },
  { cap: 'round', label: 'Round' },
] as const;

export function StrokeStyleSection({ selection }: { selection: PanelSelection }) {
  const r = selection.representative;
  const line = selection.kind === 'line' ? (r as LineShape) : null;
  const dash = Array.isArray(r.strokeDash) ? Number(r.strokeDash[0]) : NaN;
  return (
    <>
      {line && (
        <>
          <PropertyRow label="Line Cap">
            {LINE_CAPS.map(({ cap, label }) => (
              <PropertyButton key={cap} content={label} active={line.lineCap === cap} toFields={() => ({ lineCap: cap })} />
            ))}
          </PropertyRow>
          <CheckboxRow label="Arrow" checked={line.hasArrow === true} toFields={(hasArrow) => ({ hasArrow })} />
          {line.hasArrow && (
            <PropertySlider
              label="Arrow Size"
              value={Math.round(line.arrowSize)}
              suffix=" px"
              min={1}
              max={30}
              step={1}
              buttonStep={1}
              toFields={(v) => ({ arrowSize: v })}
            />
          )}
        </>
      )}
      <CheckboxRow label="Dash" checked={r.hasStrokeDash === true} toFields={(hasStrokeDash) => ({ hasStrokeDash })} />
      {r.hasStrokeDash && (
        <PropertySlider
          label="Dash Size"
          value={Number.isFinite(dash) ? roundTo(dash, 1) : 5}
          suffix=" px"
          min={1}
          max={25}
          step={0.5}
          buttonStep={1}
          toFields={(v) => ({ strokeDash: [v, v] })}
        />
      )}
    </>
  );
}

export function CornerStyleSection({ selection }: { selection: PanelSelection }) {
  const r = selection.representative as RectangleShape;
  return (
    <PropertySlider
      label="Corner Radius"
      value={Math.round(r.cornerRadius)}
      suffix=" px"
      min={0}
      max={50}
      step={1}
      buttonStep={1}
      toFields={(v) => ({ cornerRadius: v })}
    />
  );
}

export function ShapeGenerationSection({ selection }: { selection: PanelSelection }) {
  const r = selection.representative as PolygonShape;
  return (
    <PropertySlider
      label="Sides"
      value={Math.round(r.sides)}
      min={4}
      max={20}
      step={1}
      buttonStep={1}
      toFields={(v) => ({ sides: v })}
    />
  );
}
