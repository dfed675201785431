// The drop-down chooser. Unlike the browser's select element it draws each option in the option's own
// style (a font list in its own faces), can show a second line per option, and can open upwards. The
// list is drawn into the page body at a fixed place beside the button, so no scrolling panel clips it.
// It never changes `value` itself: a pick goes to `onChange`, and the caller passes the value back.
//
// While the list is open, the keys it uses (arrows, Enter, Escape, typed letters) are its own: they
// reach neither a dialog behind it nor the editor's shortcuts.

import { Check, ChevronDown } from 'lucide-react';
import { useEffect, useId, useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { createPortal } from 'react-dom';
import { cx, splitSizeClasses } from './classes';
import { TYPE_AHEAD_RESET_MS, highlightAbove, highlightBelow, isTypeAheadKey, typeAhead } from './listKeys';
import { useAnchoredPlace } from './useAnchoredPlace';

export interface SelectOption {
  /** The option's key; matched exactly against `value`. */
  value: string;
  /** Text shown. */
  label: string;
  /** A second, smaller grey line under the label. */
  description?: string;
  /** Shown dimmed; cannot be chosen. */
  disabled?: boolean;
  /** Style of the label, e.g. `{ fontFamily: 'Oswald' }`. */
  style?: CSSProperties;
}

export interface SelectProps {
  /** The entries, in the order shown. */
  options: readonly SelectOption[];
  /** The chosen option's value; numbers are passed as text. */
  value: string;
  /** Called once per pick, with the value of an option that is not disabled. */
  onChange: (value: string) => void;
  /** Shown when no option has `value`; default "Select an option". */
  placeholder?: string;
  /** The list cannot be opened. */
  disabled?: boolean;
  /** Classes for the outer box; a height class ("h-…", "!h-…") sizes the button instead (default 40 px). */
  className?: string;
  /** Whether the list opens below (default) or above the button. */
  placement?: 'bottom' | 'top';
  /** Id of the button, for a `<label htmlFor>`. */
  id?: string;
}

interface ListPlace {
  left: number;
  width: number;
  top?: number;
  bottom?: number;
}

const GAP_PX = 4;

function placeBeside(button: HTMLElement, placement: 'bottom' | 'top'): ListPlace {
  const r = button.getBoundingClientRect();
  return placement === 'top'
    ? { left: r.left, width: r.width, bottom: window.innerHeight - r.top + GAP_PX }
    : { left: r.left, width: r.width, top: r.bottom + GAP_PX };
}

export function Select({
  options,
  value,
  onChange,
  placeholder = 'Select an option',
  disabled = false,
  className,
  placement = 'bottom',
  id,
}: SelectProps) {
  const [open, setOpen] = useState(false);
  const [highlighted, setHighlighted] = useState(-1);
  // Set by the keyboard only: the pointer highlights what is already under it, and scrolling that into
  // view would move another option under the pointer.
  const [scrollToHighlight, setScrollToHighlight] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const { anchor: button, placed: place } = useAnchoredPlace<HTMLButtonElement, ListPlace>(open, (b) =>
    placeBeside(b, placement),
  );
  const list = useRef<HTMLUListElement>(null);
  const buffer = useRef('');
  const bufferTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const listId = useId();

  const chosen = options.find((option) => option.value === value);
  const close = () => {
    setOpen(false);
    setHighlighted(-1);
  };
  const pick = (option: SelectOption | undefined) => {
    if (!option || option.disabled) return false;
    onChange(option.value);
    close();
    return true;
  };

  // The handlers below read the render's values through this, so they are installed once per opening.
  const live = useRef({ options, highlighted, pick, close });
  useLayoutEffect(() => {
    live.current = { options, highlighted, pick, close };
  });

  if (open && disabled) close();

  useEffect(() => {
    if (!open) return;
    const onKeyDown = (event: KeyboardEvent) => {
      const { options, highlighted, pick, close } = live.current;
      const own = () => {
        event.preventDefault();
        event.stopPropagation();
      };
      const moveTo = (index: number) => {
        setHighlighted(index);
        setScrollToHighlight(true);
      };
      if (event.key === 'ArrowDown') {
        own();
        moveTo(highlightBelow(highlighted, options.length));
      } else if (event.key === 'ArrowUp') {
        own();
        moveTo(highlightAbove(highlighted, options.length));
      } else if (event.key === 'Enter') {
        own();
        pick(options[highlighted]);
      } else if (event.key === 'Escape') {
        own();
        close();
      } else if (isTypeAheadKey(event)) {
        own();
        clearTimeout(bufferTimer.current);
        const found = typeAhead(options, highlighted, buffer.current, event.key);
        buffer.current = found.buffer;
        moveTo(found.highlighted);
        bufferTimer.current = setTimeout(() => {
          buffer.current = '';
        }, TYPE_AHEAD_RESET_MS);
      }
    };
    // Capture: the list hears its keys before anything else on the page does.
    document.addEventListener('keydown', onKeyDown, true);
    return () => document.removeEventListener('keydown', onKeyDown, true);
  }, [open]);

  // A press anywhere outside the button's box and the list closes the list.
  useEffect(() => {
    const onMouseDown = (event: MouseEvent) => {
      const target = event.target as Node;
      if (box.current?.contains(target) || list.current?.contains(target)) return;
      live.current.close();
    };
    document.addEventListener('mousedown', onMouseDown);
    return () => {
      document.removeEventListener('mousedown', onMouseDown);
      clearTimeout(bufferTimer.current);
    };
  }, []);

  useEffect(() => {
    if (!open || !scrollToHighlight || highlighted < 0) return;
    setScrollToHighlight(false);
    list.current?.children[highlighted]?.scrollIntoView?.({ block: 'nearest', behavior: 'smooth' });
  }, [open, highlighted, scrollToHighlight]);

  const size = splitSizeClasses(className);
  return (
    <div ref={box} className={cx('relative', size.width, size.rest)}>
      <button
        ref={button}
        id={id}
        type="button"
        disabled={disabled}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        className={cx(
          'flex w-full items-center gap-2 rounded-lg border bg-white px-3 text-left text-sm outline-none',
          open ? 'border-[#0a84ff] ring-2 ring-[#0a84ff]' : 'border-gray-300 focus-visible:border-[#0a84ff]',
          disabled && 'cursor-not-allowed opacity-50',
          size.height || 'h-10',
        )}
        onClick={() => (open ? close() : setOpen(true))}
      >
        <span className="min-w-0 flex-1">
          {chosen ? (
            <>
              <span className="block truncate font-medium text-gray-900" style={chosen.style}>
                {chosen.label}
              </span>
              {chosen.description && <span className="block truncate text-xs text-gray-500">{chosen.description}</span>}
            </>
          ) : (
            <span className="block truncate text-gray-400">{placeholder}</span>
          )}
        </span>
        <ChevronDown size={16} className={cx('shrink-0 text-gray-400', open && 'rotate-180')} />
      </button>
      {open &&
        place &&
        createPortal(
          <ul
            ref={list}
            id={listId}
            role="listbox"
            style={{ position: 'fixed', zIndex: 9999, ...place }}
            className="max-h-60 overflow-auto rounded-lg border border-gray-200 bg-white py-1 shadow-lg"
          >
            {options.map((option, index) => {
              const isChosen = option === chosen;
              return (
                <li
                  key={`${index}:${option.value}`}
                  role="option"
                  aria-selected={isChosen}
                  aria-disabled={option.disabled || undefined}
                  data-highlighted={!option.disabled && index === highlighted ? '' : undefined}
                  className={cx(
                    'flex items-center gap-2 px-3 py-2 text-sm',
                    option.disabled ? 'cursor-not-allowed opacity-50' : 'cursor-pointer',
                    isChosen ? 'text-[#0a84ff]' : 'text-gray-900',
                    isChosen && (index === highlighted ? 'bg-blue-100' : 'bg-blue-50'),
                    !isChosen && !option.disabled && index === highlighted && 'bg-gray-100',
                  )}
                  onMouseEnter={() => setHighlighted(index)}
                  onMouseDown={(event) => {
                    if (event.button !== 0 || option.disabled) return;
                    event.preventDefault();
                    event.stopPropagation();
                    pick(option);
                  }}
                >
                  <span className="min-w-0 flex-1">
                    <span className={cx('block truncate', isChosen && 'font-medium')} style={option.style}>
                      {option.label}
                    </span>
                    {option.description && (
                      <span className="block truncate text-xs text-gray-500">{option.description}</span>
                    )}
                  </span>
                  {isChosen && <Check size={16} className="shrink-0" />}
                </li>
              );
            })}
          </ul>,
          document.body,
        )}
    </div>
  );
}
