// "Font Style" (texts, path texts and barcodes that print their value) and "Path Style" (path texts).
// The family and size of texts are in the quick toolbar; only barcodes take them here.

import {
  AlignVerticalJustifyCenter,
  AlignVerticalJustifyEnd,
  AlignVerticalJustifyStart,
  AudioWaveform,
  Ban,
  Bold,
  CaseLower,
  CaseSensitive,
  CaseUpper,
  Italic,
  LoaderCircle,
  Strikethrough,
  TextAlignCenter,
  TextAlignEnd,
  TextAlignStart,
  Underline,
  WholeWord,
  type LucideIcon,
} from 'lucide-react';
import type { FontFields, PathTextShape, Shape, TextShape } from '../../model/shapes';
import { useEditorUiStore } from '../../store/editorUiStore';
import { fontSizePresets } from '../quickToolbar/toolbarModel';
import { roundTo } from './basics';
import { fontStyleControls, type PanelSelection } from './panelSelection';
import { PropertyButton, PropertyRow, PropertySelect } from './PropertyButton';
import { PropertySlider } from './PropertySlider';

type Choice<V extends string> = readonly { value: V; title: string; Icon: LucideIcon; size?: number }[];

/** A row of buttons for one field, the one holding the field's value drawn as chosen. */
function ChoiceRow<V extends string>({
  label,
  field,
  current,
  choices,
}: {
  label: string;
  field: string;
  current: unknown;
  choices: Choice<V>;
}) {
  return (
    <PropertyRow label={label}>
      {choices.map(({ value, title, Icon, size = 18 }) => (
        <PropertyButton
          key={value}
          title={title}
          content={<Icon size={size} />}
          active={current === value}
          toFields={() => ({ [field]: value })}
        />
      ))}
    </PropertyRow>
  );
}

const ATTRIBUTES = [
  { field: 'bold', title: 'Bold', Icon: Bold },
  { field: 'italic', title: 'Italic', Icon: Italic },
  { field: 'underline', title: 'Underline', Icon: Underline },
  { field: 'strikethrough', title: 'Strikethrough', Icon: Strikethrough },
] as const;

const HORIZONTAL: Choice<'left' | 'center' | 'right' | 'bottom-center'> = [
  { value: 'left', title: 'Align Left', Icon: TextAlignStart },
  { value: 'center', title: 'Align Center', Icon: TextAlignCenter },
  { value: 'right', title: 'Align Right', Icon: TextAlignEnd },
  { value: 'bottom-center', title: 'Bottom Center', Icon: AlignVerticalJustifyEnd },
];

const TRANSFORMS = [
  { value: 'uppercase', title: 'Uppercase', Icon: CaseUpper },
  { value: 'lowercase', title: 'Lowercase', Icon: CaseLower },
  { value: 'capitalize', title: 'Titlecase', Icon: CaseSensitive },
] as const;

const VERTICAL: Choice<'top' | 'middle' | 'bottom'> = [
  { value: 'top', title: 'Align Top', Icon: AlignVerticalJustifyStart },
  { value: 'middle', title: 'Align Middle', Icon: AlignVerticalJustifyCenter },
  { value: 'bottom', title: 'Align Bottom', Icon: AlignVerticalJustifyEnd },
];

const WRAPS: Choice<'none' | 'word' | 'char'> = [
  { value: 'none', title: 'No Wrap', Icon: Ban },
  { value: 'word', title: 'Wrap Words', Icon: WholeWord },
  { value: 'char', title: 'Wrap Characters', Icon: CaseLower },
];

const PATH_TYPES: Choice<'circle' | 'wave'> = [
  { value: 'circle', title: 'Circle', Icon: LoaderCircle },
  { value: 'wave', title: 'Wave', Icon: AudioWaveform },
];

function BarcodeFontLists({ representative }: { representative: Shape & FontFields }) {
  const fontFamilies = useEditorUiStore((s) => s.fontFamilies);
  const families = fontFamilies.map((family) => ({ value: family, label: family, style: { fontFamily: family } }));
  const sizes = fontSizePresets.map((size) => ({ value: String(size), label: String(size) }));
  return (
    <>
      <PropertySelect
        label="Font Family"
        options={families}
        value={String(representative.fontFamily)}
        placement="top"
        toFields={(fontFamily) => ({ fontFamily })}
      />
      <PropertySelect
        label="Font Size"
        options={sizes}
        value={String(representative.fontSize)}
        placement="top"
        toFields={(size) => ({ fontSize: Number(size) })}
      />
    </>
  );
}

export function FontStyleSection({ selection }: { selection: PanelSelection }) {
  const controls = fontStyleControls(selection.records);
  const r = selection.representative as Shape & FontFields;
  const text = r as TextShape | PathTextShape;
  const attributes = controls.decoration ? ATTRIBUTES : ATTRIBUTES.slice(0, 2);
  return (
    <>
      {controls.familyAndSize && <BarcodeFontLists representative={r} />}
      <PropertyRow label="Font Attributes">
        {attributes.map(({ field, title, Icon }) => (
          <PropertyButton
            key={field}
            title={title}
            content={<Icon size={18} />}
            active={r[field] === true}
            // The opposite of the lowest shape's state, so a mixed selection becomes uniform.
            toFields={() => ({ [field]: r[field] !== true })}
          />
        ))}
      </PropertyRow>
      {controls.textLayout && (
        <>
          <ChoiceRow
            label="Horizontal Alignment"
            field="horizontalAlign"
            current={text.horizontalAlign}
            choices={controls.bottomCenter ? HORIZONTAL : HORIZONTAL.slice(0, 3)}
          />
          <PropertyRow label="Text Transform">
            {TRANSFORMS.map(({ value, title, Icon }) => (
              <PropertyButton
                key={value}
                title={title}
                content={<Icon size={20} />}
                active={r.textTransform === value}
                toFields={() => ({ textTransform: r.textTransform === value ? 'none' : value })}
              />
            ))}
          </PropertyRow>
          <PropertySlider
            label="Letter Spacing"
            value={Math.round(text.letterSpacing)}
            suffix=" px"
            min={-5}
            max={20}
            step={1}
            buttonStep={1}
            toFields={(v) => ({ letterSpacing: v })}
          />
        </>
      )}
      {controls.block && (
        <>
          <PropertySlider
            label="Line Height"
            value={roundTo((text as TextShape).lineHeight, 1)}
            min={0.5}
            max={3}
            step={0.1}
            buttonStep={0.1}
            toFields={(v) => ({ lineHeight: v })}
          />
          <ChoiceRow label="Vertical Alignment" field="verticalAlign" current={(text as TextShape).verticalAlign} choices={VERTICAL} />
          <ChoiceRow label="Text Wrapping" field="wrap" current={(text as TextShape).wrap} choices={WRAPS} />
        </>
      )}
    </>
  );
}

export function PathStyleSection({ selection }: { selection: PanelSelection }) {
  const r = selection.representative as PathTextShape;
  const circle = r.pathStyle === 'circle';
  return (
    <>
      <ChoiceRow label="Path Type" field="pathStyle" current={r.pathStyle} choices={PATH_TYPES} />
      {r.pathStyle === 'wave' && (
        <PropertySlider
          label="Wave Cycles"
          value={Math.round(r.pathStyleWaveCycles)}
          min={1}
          max={15}
          step={1}
          buttonStep={1}
          toFields={(v) => ({ pathStyleWaveCycles: v })}
        />
      )}
      <PropertySlider
        label="Path Offset"
        value={Math.round(r.pathOffset)}
        suffix=" px"
        min={circle ? -100 : 0}
        max={circle ? 100 : 50}
        step={1}
        buttonStep={circle ? 10 : 5}
        toFields={(v) => ({ pathOffset: v })}
      />
    </>
  );
}
