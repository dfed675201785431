// Style-class helpers for the shared controls: joining class lists, and taking the size classes a
// caller gives out of a class list, so that they replace a control's own default size instead of
// fighting it (with two height utilities on one element, the later one in the style sheet wins,
// whatever order they are written in).

/** The given class lists joined by single spaces; empty, false and missing parts are left out. */
export function cx(...parts: (string | false | null | undefined)[]): string {
  return parts
    .filter((part): part is string => typeof part === 'string' && part.trim() !== '')
    .map((part) => part.trim())
    .join(' ');
}

export interface SizeClasses {
  /** Classes beginning "h-" or "!h-". */
  height: string;
  /** Classes beginning "w-" or "!w-". */
  width: string;
  /** Every other class, in its order. */
  rest: string;
}

/** Sorts a class list into height, width and other classes. */
export function splitSizeClasses(className: string | undefined): SizeClasses {
  const height: string[] = [];
  const width: string[] = [];
  const rest: string[] = [];
  for (const name of (className ?? '').split(/\s+/)) {
    if (name === '') continue;
    if (/^!?h-/.test(name)) height.push(name);
    else if (/^!?w-/.test(name)) width.push(name);
    else rest.push(name);
  }
  return { height: height.join(' '), width: width.join(' '), rest: rest.join(' ') };
}
