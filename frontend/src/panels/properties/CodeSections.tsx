// "Barcode Style" and "QR Code Style". The values themselves are edited in the quick toolbar.

import { TextAlignCenter, TextAlignEnd, TextAlignStart } from 'lucide-react';
import type { BarcodeShape, QrCodeShape } from '../../model/shapes';
import { BARCODE_FORMAT_OPTIONS, barcodeNotice } from './barcodeFormats';
import type { PanelSelection } from './panelSelection';
import { CheckboxRow, PropertyButton, PropertyRow, PropertySelect } from './PropertyButton';
import { PropertySlider } from './PropertySlider';

const VALUE_ALIGNMENTS = [
  { value: 'left', title: 'Left', Icon: TextAlignStart },
  { value: 'center', title: 'Center', Icon: TextAlignCenter },
  { value: 'right', title: 'Right', Icon: TextAlignEnd },
] as const;

/** Informs only: an invalid value is kept, and the canvas draws a placeholder for it. */
function InvalidValueBox({ barcode }: { barcode: BarcodeShape }) {
  const notice = barcodeNotice(barcode.text, barcode.format);
  if (!notice) return null;
  return (
    <div role="alert" className="mb-3 rounded-md bg-red-50 p-3 text-xs text-red-800">
      <p className="font-bold">{notice.title}</p>
      <p className="mt-1">{notice.rule}</p>
      {notice.example !== null && <p className="mt-1">Example: {notice.example}</p>}
      <p className="mt-2 border-t border-red-200 pt-2 text-[11px]">
        Please correct your value according to the format requirements.
      </p>
    </div>
  );
}

export function BarcodeStyleSection({ selection }: { selection: PanelSelection }) {
  const r = selection.representative as BarcodeShape;
  return (
    <>
      <InvalidValueBox barcode={r} />
      <PropertySelect
        label="Barcode Format"
        options={BARCODE_FORMAT_OPTIONS}
        value={String(r.format)}
        toFields={(format) => ({ format: format as BarcodeShape['format'] })}
      />
      {(r.format === 'EAN13' || r.format === 'EAN8') && (
        <CheckboxRow label="Flat" checked={r.flat === true} toFields={(flat) => ({ flat })} />
      )}
      <CheckboxRow label="Display Value" checked={r.displayValue === true} toFields={(displayValue) => ({ displayValue })} />
      {r.displayValue === true && (
        <>
          <PropertySlider
            label="Value Margin"
            value={Math.round(r.textMargin)}
            suffix=" px"
            min={0}
            max={30}
            step={1}
            buttonStep={5}
            toFields={(v) => ({ textMargin: v })}
          />
          <PropertyRow label="Value Alignment">
            {VALUE_ALIGNMENTS.map(({ value, title, Icon }) => (
              <PropertyButton
                key={value}
                title={title}
                content={<Icon size={18} />}
                active={r.textAlign === value}
                toFields={() => ({ textAlign: value })}
              />
            ))}
          </PropertyRow>
        </>
      )}
    </>
  );
}

export const QR_LEVELS = [
  { level: 'L', title: 'Low', percent: 7 },
  { level: 'M', title: 'Medium', percent: 15 },
  { level: 'Q', title: 'Quartile', percent: 25 },
  { level: 'H', title: 'High', percent: 30 },
] as const;

export function QrCodeStyleSection({ selection }: { selection: PanelSelection }) {
  const r = selection.representative as QrCodeShape;
  // A loaded design may carry a level the list does not offer: no line for it.
  const chosen = QR_LEVELS.find(({ level }) => level === r.level);
  return (
    <>
      <PropertyRow label="Error Correction">
        {QR_LEVELS.map(({ level, title }) => (
          <PropertyButton key={level} content={level} title={title} active={r.level === level} toFields={() => ({ level })} />
        ))}
      </PropertyRow>
      {chosen && <p className="text-xs text-gray-500">Approximately {chosen.percent}% error correction.</p>}
    </>
  );
}
