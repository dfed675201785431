// The front end's single-line text field. `type="number"` adds a column of step buttons beside the
// field (the browser's own spin buttons are hidden), narrower in a narrow frame (index.css). It writes nothing itself: every keystroke and
// every step goes to `onChange`, and the caller passes the value it keeps back in `value`.
//
// Value modes: with `value` and `onChange` the field shows `value`; with `value` alone it is a
// read-only field showing `value` (unless the caller passes `readOnly` itself); without `value` it
// keeps its own text.

import { ChevronDown, ChevronUp } from 'lucide-react';
import type { ChangeEvent, ChangeEventHandler, InputHTMLAttributes, Ref } from 'react';
import { cx, splitSizeClasses } from './classes';
import { steppedValue, type NumericInput } from './numberStep';

export interface InputProps
  extends Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'defaultValue' | 'onChange' | 'min' | 'max' | 'step'> {
  /** The field's text; numbers are shown as their text, null as an empty field. */
  value?: string | number | null;
  /** Called with the change event of every keystroke and step; the new text is `event.target.value`. */
  onChange?: ChangeEventHandler<HTMLInputElement>;
  /** Bounds and step of the number form's buttons, as numbers or numeric text. */
  min?: NumericInput;
  max?: NumericInput;
  step?: NumericInput;
  /** Extra classes; in the number form, width and height classes size the frame, the rest go to the field. */
  className?: string;
  ref?: Ref<HTMLInputElement>;
}

const FIELD = 'rounded-lg border border-gray-300 bg-white px-3 text-sm text-gray-900 outline-none placeholder:text-gray-400';
const FOCUS = 'focus:border-[#0a84ff] focus:ring-2 focus:ring-[#0a84ff]';
const DISABLED = 'disabled:cursor-not-allowed disabled:opacity-50';
const NO_SPIN =
  '[appearance:textfield] [&::-webkit-inner-spin-button]:appearance-none [&::-webkit-outer-spin-button]:appearance-none';

const STEP_BUTTONS = [
  { direction: 1, label: 'Increase', Icon: ChevronUp },
  { direction: -1, label: 'Decrease', Icon: ChevronDown },
] as const;

/** What a step button hands to `onChange`: what typing would hand over, as far as callers read it. */
function stepEvent(text: string, name: string | undefined): ChangeEvent<HTMLInputElement> {
  const target = { value: text, valueAsNumber: Number(text), name: name ?? '', type: 'number' } as HTMLInputElement;
  const noop = () => {};
  return {
    target,
    currentTarget: target,
    type: 'change',
    bubbles: true,
    cancelable: false,
    defaultPrevented: false,
    isTrusted: false,
    timeStamp: Date.now(),
    nativeEvent: new Event('change'),
    preventDefault: noop,
    stopPropagation: noop,
    persist: noop,
    isDefaultPrevented: () => false,
    isPropagationStopped: () => false,
  } as unknown as ChangeEvent<HTMLInputElement>;
}

export function Input({ type, value, onChange, min, max, step, className, readOnly, disabled, ref, ...rest }: InputProps) {
  const valueProps =
    value === undefined
      ? { onChange }
      : onChange
        ? { value: value ?? '', onChange }
        : (readOnly ?? true)
          ? { value: value ?? '', readOnly: true }
          : { defaultValue: value ?? '', readOnly: false };
  const field = { ...rest, type, min: min ?? undefined, max: max ?? undefined, step: step ?? undefined, disabled, readOnly, ...valueProps };
  const size = splitSizeClasses(className);

  if (type !== 'number') {
    return (
      <input
        ref={ref}
        {...field}
        className={cx(FIELD, FOCUS, DISABLED, size.height || 'h-10', size.width || 'w-full', size.rest)}
      />
    );
  }

  const stepBy = (direction: 1 | -1) => {
    if (!onChange) return;
    const text = steppedValue({ value, step, min, max }, direction);
    if (text !== null) onChange(stepEvent(text, rest.name));
  };
  const stepButton =
    'flex flex-1 items-center justify-center text-gray-500 hover:bg-gray-100 hover:text-gray-800 disabled:cursor-not-allowed disabled:hover:bg-transparent';
  return (
    <div
      className={cx(
        'number-field flex overflow-hidden rounded-lg border border-gray-300 bg-white focus-within:border-[#0a84ff] focus-within:ring-2 focus-within:ring-[#0a84ff]',
        disabled && 'cursor-not-allowed opacity-50',
        size.height || 'h-10',
        size.width || 'w-full',
      )}
    >
      <input
        ref={ref}
        {...field}
        className={cx('number-field-text min-w-0 flex-1 bg-white px-3 text-sm text-gray-900 outline-none', NO_SPIN, DISABLED, size.rest)}
      />
      <div className="number-field-steps flex w-8 shrink-0 flex-col divide-y divide-gray-300 border-l border-gray-300">
        {STEP_BUTTONS.map(({ direction, label, Icon }) => (
          <button
            key={label}
            type="button"
            tabIndex={-1}
            aria-label={label}
            disabled={disabled || !onChange}
            className={stepButton}
            onClick={() => stepBy(direction)}
          >
            <Icon size={14} />
          </button>
        ))}
      </div>
    </div>
  );
}
