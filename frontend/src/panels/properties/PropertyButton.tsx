// The properties panel's button rows (each button writes its fields to every selected shape), its
// checkbox rows and list rows, and the small label over a row of controls.

import { useId, type ReactNode } from 'react';
import { cx } from '../../controls/classes';
import { Select, type SelectOption } from '../../controls/Select';
import type { ShapeProps } from '../../model/shapes';
import { writeSelected } from '../selection';

export interface PropertyButtonProps {
  /** An icon (18 px unless stated) or a short text. */
  content: ReactNode;
  /** The tooltip; none for text buttons that say what they do. */
  title?: string;
  /** Drawn as the chosen one. */
  active: boolean;
  /** The fields a click writes; toggles work them out from the representative record. */
  toFields: () => ShapeProps;
}

export function PropertyButton({ content, title, active, toFields }: PropertyButtonProps) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      aria-pressed={active}
      className={cx(
        'flex h-8 min-w-0 flex-1 items-center justify-center rounded-md border text-xs',
        active ? 'border-blue-300 bg-blue-100 text-blue-700' : 'border-gray-200 text-gray-700 hover:bg-gray-100',
      )}
      onClick={() => writeSelected(toFields())}
    >
      {content}
    </button>
  );
}

/** A labelled block of controls: the label in small grey text over its row. */
export function PropertyRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="mb-3" role="group" aria-label={label}>
      <div className="mb-1 text-xs text-gray-500">{label}</div>
      <div className="flex gap-1">{children}</div>
    </div>
  );
}

export interface CheckboxRowProps {
  label: string;
  checked: boolean;
  /** The fields a change writes to every selected shape. */
  toFields: (checked: boolean) => ShapeProps;
}

/** A checkbox and its label, which toggles it too. */
export function CheckboxRow({ label, checked, toFields }: CheckboxRowProps) {
  const id = useId();
  return (
    <div className="mb-3 flex items-center gap-2">
      <input
        id={id}
        type="checkbox"
        className="h-4 w-4 cursor-pointer accent-[#0a84ff]"
        checked={checked}
        onChange={(event) => writeSelected(toFields(event.target.checked))}
      />
      <label htmlFor={id} className="cursor-pointer select-none text-sm text-gray-700">
        {label}
      </label>
    </div>
  );
}

export interface PropertySelectProps {
  label: string;
  options: readonly SelectOption[];
  value: string;
  placement?: 'bottom' | 'top';
  /** The fields a pick writes to every selected shape. */
  toFields: (value: string) => ShapeProps;
}

/** A labelled drop-down list. */
export function PropertySelect({ label, options, value, placement, toFields }: PropertySelectProps) {
  const id = useId();
  return (
    <div className="mb-3">
      <label htmlFor={id} className="mb-1 block text-xs text-gray-500">
        {label}
      </label>
      <Select id={id} options={options} value={value} placement={placement} className="h-9" onChange={(v) => writeSelected(toFields(v))} />
    </div>
  );
}
