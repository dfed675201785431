// The keyboard rules of an open option list: arrow keys move the highlight round the list, and typed
// letters find the next option whose label begins with them (type-ahead). Disabled options can be
// reached by the arrows but never by typing. No DOM here; the highlight is an index, -1 for none.

export interface KeyedOption {
  label: string;
  disabled?: boolean;
}

/** ArrowDown: the next option, the first after the last (and the first when nothing is highlighted). */
export function highlightBelow(highlighted: number, count: number): number {
  if (count === 0) return -1;
  return (highlighted + 1) % count;
}

/** ArrowUp: the previous option; the last when nothing or the first is highlighted. */
export function highlightAbove(highlighted: number, count: number): number {
  if (count === 0) return -1;
  return highlighted <= 0 ? count - 1 : highlighted - 1;
}

/** A key that types into the type-ahead buffer: one character, without Ctrl, Meta or Alt. */
export function isTypeAheadKey(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey'>): boolean {
  return Array.from(event.key).length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey;
}

/** After this long without a typed character the buffer starts again. */
export const TYPE_AHEAD_RESET_MS = 500;

export interface TypeAheadResult {
  buffer: string;
  highlighted: number;
}

function findFrom(options: readonly KeyedOption[], start: number, prefix: string): number {
  for (let i = 0; i < options.length; i++) {
    const index = (start + i) % options.length;
    const option = options[index];
    if (!option.disabled && option.label.toLowerCase().startsWith(prefix)) return index;
  }
  return -1;
}

/**
 * One typed character. A one-character buffer searches from the option after the highlighted one (so
 * repeating a letter steps through the options that begin with it); a longer buffer searches from the
 * highlighted one itself. When the longer buffer finds nothing, the last character alone is tried from
 * the next option and, if it matches, becomes the buffer. No match keeps the highlight.
 */
export function typeAhead(
  options: readonly KeyedOption[],
  highlighted: number,
  buffer: string,
  key: string,
): TypeAheadResult {
  const typed = key.toLowerCase();
  const nextBuffer = buffer + typed;
  const count = options.length;
  if (count === 0) return { buffer: nextBuffer, highlighted };
  const from = highlighted >= 0 ? highlighted : 0;
  const next = (from + 1) % count;

  const single = Array.from(nextBuffer).length === 1;
  const found = findFrom(options, single ? next : from, nextBuffer);
  if (found >= 0) return { buffer: nextBuffer, highlighted: found };
  if (!single) {
    const alone = findFrom(options, next, typed);
    if (alone >= 0) return { buffer: typed, highlighted: alone };
  }
  return { buffer: nextBuffer, highlighted };
}
