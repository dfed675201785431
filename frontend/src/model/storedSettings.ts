// The one reader (and writer) of the dialogs' settings records in web storage. A dialog reads its
// record once, when it is created, and keeps the values in its own state:
//
//   const [settings, setSettings] = useState(() => readStoredSettings(PRINT_SETTINGS));
//
// Each key of the defaults is looked up in the record on its own, so one bad value never costs the
// others. Keys the defaults do not name are dropped, and the result keeps the defaults' key order.

/**
 * When a stored value replaces its default:
 * - 'truthy' (the usual rule): unless it is missing or false-like (false, 0, "", null, NaN);
 * - 'present': whenever the key is there, false and 0 included (a stored "off" for a default of "on").
 * Either way it must have the default's kind (text, finite number, boolean): a record edited by hand or
 * written by another version never puts text where a dialog computes with a number.
 */
export type StoredValueRule = 'truthy' | 'present';

export interface StoredSettingsRecord<T extends object> {
  /** Web storage key, e.g. "printSettings". */
  key: string;
  defaults: T;
  /** Console line for a record that does not parse, ending in a colon; the error follows it. */
  parseFailureMessage: string;
  /** Keys that follow the 'present' rule; every other key follows 'truthy'. */
  rules?: Partial<Record<keyof T, StoredValueRule>>;
}

function sameKind(stored: unknown, fallback: unknown): boolean {
  if (typeof fallback === 'number') return typeof stored === 'number' && Number.isFinite(stored);
  if (fallback === null || typeof fallback !== 'object') return typeof stored === typeof fallback;
  if (Array.isArray(fallback)) return Array.isArray(stored);
  return typeof stored === 'object' && stored !== null && !Array.isArray(stored);
}

/** The record's values over the defaults; the defaults alone when there is no record or it is unreadable. */
export function readStoredSettings<T extends object>(record: StoredSettingsRecord<T>): T {
  const result = { ...record.defaults };
  let text: string | null;
  try {
    text = window.localStorage.getItem(record.key);
  } catch (error) {
    console.error(record.parseFailureMessage, error);
    return result;
  }
  if (text === null) return result;

  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
    if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) {
      throw new TypeError(`expected a JSON object, found ${Array.isArray(parsed) ? 'an array' : String(parsed)}`);
    }
  } catch (error) {
    console.error(record.parseFailureMessage, error);
    return result;
  }

  const stored = parsed as Record<string, unknown>;
  const target = result as Record<string, unknown>;
  for (const key of Object.keys(record.defaults) as (keyof T & string)[]) {
    if (!Object.prototype.hasOwnProperty.call(stored, key)) continue;
    const value = stored[key];
    const rule = record.rules?.[key] ?? 'truthy';
    if (rule === 'truthy' && !value) continue;
    if (sameKind(value, target[key])) target[key] = value;
  }
  return result;
}

/** Stores the whole record as JSON in its key order; a full or unavailable storage costs only the memory of it. */
export function writeStoredSettings<T extends object>(record: Pick<StoredSettingsRecord<T>, 'key'>, settings: T): void {
  try {
    window.localStorage.setItem(record.key, JSON.stringify(settings));
  } catch (error) {
    console.warn(`Failed to store ${record.key}:`, error);
  }
}
