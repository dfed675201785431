// An on/off switch: a 44 × 24 px track, grey when off and blue when on, with a sliding knob. Marked as
// a switch with its state for assistive technology; the caller keeps the state.

import { cx } from './classes';

export interface SwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  /** Names the switch for assistive technology when no visible label is tied to it. */
  label?: string;
  id?: string;
  className?: string;
}

export function Switch({ checked, onChange, label, id, className }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      id={id}
      aria-checked={checked}
      aria-label={label}
      onClick={() => onChange(!checked)}
      className={cx(
        'relative inline-flex h-6 w-11 shrink-0 items-center rounded-full transition-colors focus:outline-none focus-visible:ring-2 focus-visible:ring-[#2563eb] focus-visible:ring-offset-1',
        checked ? 'bg-[#2563eb]' : 'bg-gray-300',
        className,
      )}
    >
      <span
        aria-hidden="true"
        className={cx(
          'inline-block h-5 w-5 rounded-full bg-white shadow transition-transform',
          checked ? 'translate-x-[22px]' : 'translate-x-0.5',
        )}
      />
    </button>
  );
}
