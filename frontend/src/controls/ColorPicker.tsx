// A colour swatch that opens a popover: the 80-colour palette, a custom colour text with R, G and B
// boxes, and the current colour. It writes nothing itself: every colour chosen goes to `onChange`.
// The custom text shows what is typed and reports it only once it is a whole colour ("#12" reports
// nothing, "#123" does); leaving the box with anything else puts the current value back.

import { useState, type CSSProperties } from 'react';
import { createPortal } from 'react-dom';
import { cx } from './classes';
import { TRANSPARENT, channelsOf, customTextFor, isColorText, paletteColors, withChannel } from './colorText';
import { useAnchoredPlace } from './useAnchoredPlace';

export interface ColorPickerProps {
  /** The current colour: "#" and 6 or 3 hex digits, or "transparent". */
  value: string;
  /** Called with each colour chosen: a palette entry, or a custom "#rrggbb" / "#rgb" text. */
  onChange: (color: string) => void;
  /** The swatch's tooltip; default "Select Color". */
  title?: string;
  /** Extra classes for the control's frame. */
  className?: string;
}

const POPOVER_WIDTH_PX = 300;
const WINDOW_MARGIN_PX = 8;

/** Under the swatch and centred on it, moved sideways as far as needed to stay inside the window. */
function placeUnder(swatch: HTMLElement): CSSProperties {
  const r = swatch.getBoundingClientRect();
  const centred = r.left + r.width / 2 - POPOVER_WIDTH_PX / 2;
  const rightmost = window.innerWidth - WINDOW_MARGIN_PX - POPOVER_WIDTH_PX;
  return { top: r.bottom + 8, left: Math.max(WINDOW_MARGIN_PX, Math.min(centred, rightmost)) };
}

const CHECKERBOARD: CSSProperties = {
  backgroundColor: '#ffffff',
  backgroundImage:
    'linear-gradient(45deg, #ccc 25%, transparent 25%), linear-gradient(-45deg, #ccc 25%, transparent 25%),' +
    ' linear-gradient(45deg, transparent 75%, #ccc 75%), linear-gradient(-45deg, transparent 75%, #ccc 75%)',
  backgroundSize: '8px 8px',
  backgroundPosition: '0 0, 0 4px, 4px -4px, -4px 0',
};

const CHANNELS = [
  { index: 0, label: 'R:' },
  { index: 1, label: 'G:' },
  { index: 2, label: 'B:' },
] as const;

export function ColorPicker({ value, onChange, title = 'Select Color', className }: ColorPickerProps) {
  const [open, setOpen] = useState(false);
  const [custom, setCustom] = useState(() => customTextFor(value));
  // The custom text follows every new value.
  const [followed, setFollowed] = useState(value);
  if (followed !== value) {
    setFollowed(value);
    setCustom(customTextFor(value));
  }
  const { anchor, placed } = useAnchoredPlace<HTMLButtonElement, CSSProperties>(open, placeUnder);

  const transparent = value === TRANSPARENT;
  const channels = channelsOf(custom);
  const setChannel = (index: 0 | 1 | 2, boxText: string) => {
    const color = withChannel(custom, index, boxText);
    setCustom(color);
    onChange(color);
  };

  return (
    <div className={cx('relative inline-flex', className)}>
      <button
        ref={anchor}
        type="button"
        title={title}
        aria-label={title}
        aria-haspopup="dialog"
        aria-expanded={open}
        className="relative h-8 w-8 overflow-hidden rounded border-2 border-gray-300 transition-transform hover:scale-110"
        style={transparent ? CHECKERBOARD : { backgroundColor: value }}
        onClick={() => setOpen((o) => !o)}
      >
        {transparent && (
          <span className="absolute left-1/2 top-1/2 h-0.5 w-6 -translate-x-1/2 -translate-y-1/2 -rotate-45 bg-red-500" />
        )}
      </button>
      {open &&
        placed &&
        createPortal(
          <>
            <div data-testid="color-picker-backdrop" className="fixed inset-0 z-[9998]" onClick={() => setOpen(false)} />
            <div
              role="dialog"
              aria-label={title}
              className="fixed z-[9999] rounded-lg border border-gray-200 bg-white p-3 shadow-lg"
              style={{ ...placed, width: POPOVER_WIDTH_PX }}
            >
              <div className="grid grid-cols-10 gap-1">
                {paletteColors.map((color) => (
                  <button
                    key={color}
                    type="button"
                    title={color}
                    aria-label={color}
                    aria-pressed={color === value}
                    className={cx(
                      'h-6 w-6 rounded-full border-2',
                      color === value ? 'border-gray-800' : 'border-gray-300 hover:border-gray-500',
                    )}
                    style={{ backgroundColor: color }}
                    onClick={() => {
                      onChange(color);
                      setOpen(false);
                    }}
                  />
                ))}
              </div>
              <div className="mt-3 border-t border-gray-200 pt-3">
                <div className="mb-2 text-xs font-medium text-gray-700">Custom Color</div>
                <div className="flex items-center gap-1.5 text-xs text-gray-600">
                  <input
                    type="text"
                    aria-label="Custom color"
                    placeholder="#000000"
                    spellCheck={false}
                    className="h-7 w-16 rounded border border-gray-300 px-1.5 font-mono text-xs outline-none focus:border-[#0a84ff]"
                    value={custom}
                    onChange={(event) => {
                      const text = event.target.value;
                      setCustom(text);
                      if (isColorText(text)) onChange(text);
                    }}
                    onBlur={() => {
                      if (isColorText(custom)) onChange(custom);
                      else setCustom(customTextFor(value));
                    }}
                  />
                  {CHANNELS.map(({ index, label }) => (
                    <label key={label} className="flex items-center gap-0.5">
                      {label}
                      <input
                        type="number"
                        min={0}
                        max={255}
                        aria-label={label.slice(0, 1)}
                        className="h-7 w-12 rounded border border-gray-300 px-1 text-xs outline-none focus:border-[#0a84ff]"
                        value={channels[index] ?? ''}
                        onChange={(event) => setChannel(index, event.target.value)}
                      />
                    </label>
                  ))}
                </div>
              </div>
              <div className="mt-3 flex items-center gap-2 text-xs text-gray-600">
                Current Color:
                <span
                  className="h-4 w-4 rounded border border-gray-300"
                  style={{ backgroundColor: transparent ? '#ffffff' : value }}
                />
                <span className="font-mono">{transparent ? TRANSPARENT : value}</span>
              </div>
            </div>
          </>,
          document.body,
        )}
    </div>
  );
}
