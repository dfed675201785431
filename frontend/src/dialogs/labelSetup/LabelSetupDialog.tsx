// The label setup dialog: outline, width, height and margin in mm or inches, with presets and a scaled
// drawing. It checks the values against the label limits and hands accepted ones, in mm, to its
// opener; it changes nothing itself but the editor's display unit.
//
// The fields are kept in mm, so that switching the unit shows typed values converted instead of
// dropping them; they start again from the opener's label on every showing, on Cancel, and whenever
// the opener's label changes.

import { Circle, Square, type LucideIcon } from 'lucide-react';
import { useState, type ChangeEvent, type ReactNode } from 'react';
import { ChoiceCard } from '../../controls/ChoiceCard';
import { cx } from '../../controls/classes';
import { Input } from '../../controls/Input';
import { UnitSwitch } from '../../controls/UnitSwitch';
import type { LabelType, RulerUnit } from '../../model/labelSettings';
import { useEditorUiStore } from '../../store/editorUiStore';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, dialogButton } from '../frame/Dialog';
import { showErrorAlert } from '../frame/alerts';
import { LabelSizePreview } from './LabelSizePreview';
import {
  PRESETS,
  acceptedSizeMm,
  checkLabelSizeMm,
  fieldText,
  fromMm,
  isPresetChosen,
  presetLabel,
  readField,
  toMm,
  type SizeMm,
} from './labelSetupRules';
import { designGlobal } from '../../model/labelSettings';

export interface LabelSetupDialogProps {
  isOpen: boolean;
  onClose: () => void;
  /** Accepted values: width, height and margin in mm, and the outline. */
  onSizeChange: (widthMm: number, heightMm: number, marginMm: number, labelType: LabelType) => void;
  /** The opener's label, in the editor's display unit. */
  currentWidth: number;
  currentHeight: number;
  labelType: string;
}

type Field = keyof SizeMm;
interface Form extends SizeMm {
  type: LabelType;
}

const UNIT_NAME: Record<RulerUnit, string> = { mm: 'mm', in: 'in' };

function marginGlobalMm(): number {
  const margin = Number(designGlobal('labelMargin'));
  return Number.isFinite(margin) ? margin : 0;
}

function Heading({ children, aside }: { children: ReactNode; aside?: ReactNode }) {
  return (
    <div className="mb-3 flex items-center justify-between">
      <h4 className="text-xs font-semibold uppercase tracking-wider text-gray-500">{children}</h4>
      {aside}
    </div>
  );
}

function TypeCard(props: { chosen: boolean; title: string; text: string; Icon: LucideIcon; onChoose: () => void }) {
  const { chosen, title, text, Icon, onChoose } = props;
  return (
    <ChoiceCard chosen={chosen} onChoose={onChoose} className="items-center gap-3">
      <Icon size={24} className={chosen ? 'text-[#2563eb]' : 'text-gray-500'} />
      <span className="flex flex-col">
        <span className="text-sm font-semibold text-gray-900">{title}</span>
        <span className="text-xs text-gray-500">{text}</span>
      </span>
    </ChoiceCard>
  );
}

function PresetRow(props: { title: string; presets: readonly number[]; value: number; unit: RulerUnit; onPick: (preset: number) => void }) {
  const { title, presets, value, unit, onPick } = props;
  return (
    <div role="group" aria-label={title}>
      <div className="mb-2 text-xs font-medium text-gray-600">{title}</div>
      <div className="flex flex-wrap gap-2">
        {presets.map((preset) => {
          const chosen = isPresetChosen(value, preset);
          return (
            <button
              key={preset}
              type="button"
              aria-pressed={chosen}
              onClick={() => onPick(preset)}
              className={cx(
                'h-8 min-w-[44px] rounded-md border px-2 text-xs font-medium transition-colors',
                chosen ? 'border-[#2563eb] bg-[#2563eb] text-white' : 'border-gray-300 bg-white text-gray-700 hover:bg-gray-100',
              )}
            >
              {presetLabel(preset, unit)}
            </button>
          );
        })}
      </div>
    </div>
  );
}

export default function LabelSetupDialog(props: LabelSetupDialogProps) {
  const { isOpen, onClose, onSizeChange, currentWidth, currentHeight, labelType } = props;
  const rulerUnit = useEditorUiStore((s) => s.rulerUnit);
  const setRulerUnit = useEditorUiStore((s) => s.setRulerUnit);

  const openerForm = (): Form => {
    const type: LabelType = labelType === 'circle' ? 'circle' : 'rectangle';
    const width = toMm(currentWidth, rulerUnit);
    return { width, height: type === 'circle' ? width : toMm(currentHeight, rulerUnit), margin: marginGlobalMm(), type };
  };
  const [form, setForm] = useState<Form>(openerForm);
  /** The focused field's text as typed; other fields show their value rounded. */
  const [editing, setEditing] = useState<{ field: Field; text: string } | null>(null);

  // The opener's label in mm: a unit switch alone changes the numbers it passes, not the label.
  const mmKey = (value: number) => Math.round(toMm(value, rulerUnit) * 1e6);
  const openerKey = `${mmKey(currentWidth)}|${mmKey(currentHeight)}|${labelType}`;
  const [seen, setSeen] = useState({ openerKey, isOpen });
  if (seen.openerKey !== openerKey || seen.isOpen !== isOpen) {
    setSeen({ openerKey, isOpen });
    if (seen.openerKey !== openerKey || isOpen) {
      setForm(openerForm());
      setEditing(null);
    }
  }

  const shown = (field: Field) =>
    editing?.field === field ? editing.text : fieldText(fromMm(form[field], rulerUnit), rulerUnit);

  const setSide = (field: Field, mm: number) =>
    setForm((f) => ({ ...f, [field]: mm, ...(field === 'width' && f.type === 'circle' && { height: mm }) }));

  const onField = (field: Field) => (event: ChangeEvent<HTMLInputElement>) => {
    if (field === 'height' && form.type === 'circle') return;
    const text = event.target.value;
    setSide(field, toMm(readField(text), rulerUnit));
    // Typing keeps its text; a step button's value is shown rounded like any value set from outside.
    setEditing(event.target === document.activeElement ? { field, text } : null);
  };

  const chooseType = (type: LabelType) => setForm((f) => ({ ...f, type, ...(type === 'circle' && { height: f.width }) }));

  const switchUnit = (unit: RulerUnit) => {
    if (unit === rulerUnit) return;
    setEditing(null);
    setRulerUnit(unit);
  };

  const cancel = () => {
    setForm(openerForm());
    setEditing(null);
    onClose();
  };

  const apply = () => {
    const error = checkLabelSizeMm(form, rulerUnit);
    if (error) {
      showErrorAlert('Invalid Label Size', error);
      return;
    }
    const size = acceptedSizeMm(form);
    onSizeChange(size.width, size.height, size.margin, form.type);
    onClose();
  };

  const isCircle = form.type === 'circle';
  const display = (field: Field) => fromMm(form[field], rulerUnit);
  const field = (name: Field, title: string, max: number, extra: { disabled?: boolean } = {}) => {
    const inches = rulerUnit === 'in';
    const min = name === 'margin' ? 0 : inches ? 0.4 : 10;
    return (
      <div className="flex flex-col gap-1.5">
        <label htmlFor={`label-setup-${name}`} className="text-sm font-medium text-gray-700">
          {title}
        </label>
        <div className="relative">
          <Input
            id={`label-setup-${name}`}
            name={name}
            type="number"
            value={shown(name)}
            onChange={onField(name)}
            onBlur={() => setEditing((e) => (e?.field === name ? null : e))}
            min={min}
            max={max}
            step={inches ? 0.01 : 1}
            className="pr-9"
            {...extra}
          />
          <span className="pointer-events-none absolute inset-y-0 right-11 flex items-center text-xs text-gray-400">
            {UNIT_NAME[rulerUnit]}
          </span>
        </div>
      </div>
    );
  };
  const inches = rulerUnit === 'in';

  return (
    <Dialog open={isOpen} onOpenChange={(open) => !open && cancel()}>
      <DialogContent className="flex !max-h-[85vh] w-[1000px] max-w-[95vw] !overflow-hidden !p-0" onClose={cancel}>
        <div className="flex w-1/3 shrink-0 items-center justify-center bg-gradient-to-br from-gray-50 to-gray-200 p-6">
          <LabelSizePreview width={display('width')} height={display('height')} isCircle={isCircle} rulerUnit={rulerUnit} />
        </div>
        <div className="flex min-w-0 flex-1 flex-col gap-6 overflow-y-auto p-6">
          <DialogHeader>
            <DialogTitle>Label Setup</DialogTitle>
          </DialogHeader>

          <section>
            <Heading>Shape Type</Heading>
            <div role="radiogroup" aria-label="Shape Type" className="flex gap-3">
              <TypeCard chosen={!isCircle} title="Rectangle" text="Custom width & height" Icon={Square} onChoose={() => chooseType('rectangle')} />
              <TypeCard chosen={isCircle} title="Circle" text="Equal width & height" Icon={Circle} onChoose={() => chooseType('circle')} />
            </div>
          </section>

          <section>
            <Heading
              aside={
                <UnitSwitch label="Unit" value={rulerUnit} onChange={switchUnit} />
              }
            >
              Dimensions
            </Heading>
            <div className="grid grid-cols-2 gap-4">
              {field('width', 'Width', inches ? 7.87 : 200)}
              {field('height', 'Height', inches ? 7.87 : 200, { disabled: isCircle })}
              {field('margin', 'Margin', inches ? 1.97 : 50)}
            </div>
          </section>

          <section>
            <Heading>Quick Sizes</Heading>
            <div className="flex flex-col gap-4">
              <PresetRow
                title="Width Presets"
                presets={PRESETS[rulerUnit].width}
                value={display('width')}
                unit={rulerUnit}
                onPick={(preset) => setSide('width', toMm(preset, rulerUnit))}
              />
              {!isCircle && (
                <PresetRow
                  title="Height Presets"
                  presets={PRESETS[rulerUnit].height}
                  value={display('height')}
                  unit={rulerUnit}
                  onPick={(preset) => setSide('height', toMm(preset, rulerUnit))}
                />
              )}
            </div>
          </section>

          <DialogFooter className="mt-auto border-t border-gray-200 pt-4">
            <button type="button" className={dialogButton.secondary} onClick={cancel}>
              Cancel
            </button>
            <button type="button" className={dialogButton.primary} onClick={apply}>
              Apply Changes
            </button>
          </DialogFooter>
        </div>
      </DialogContent>
    </Dialog>
  );
}
