// Lone surrogates. A JSON escape ("\ud800") puts one into any string of a parsed design, a half of a
// pair pasted into a field puts one into a typed text, and a script string may hold one; no UTF-8 can,
// so the native side refuses every message that carries one (a save, the save dialog's proposed
// name). Wherever a design is read or a text is taken in, each becomes U+FFFD, as the native side
// makes of invalid UTF-8.

type Entry = Record<string, unknown>;

/** The object's keys with each lone surrogate replaced, in their order (a later twin wins, as in JSON). */
function rekey(object: Entry, keys: readonly string[]): void {
  const entries = keys.map((key) => [key.toWellFormed(), object[key]] as const);
  for (const key of keys) delete object[key];
  // Defined, not assigned: a key "__proto__" stays a key.
  for (const [key, value] of entries) {
    Object.defineProperty(object, key, { value, writable: true, enumerable: true, configurable: true });
  }
}

/**
 * `value` with each lone surrogate in its strings, keys included, as U+FFFD. A string comes back
 * repaired; a list or an object is repaired in place (a design just parsed, the caller's own) and
 * comes back as it is. Walks without recursion, so a value must be finite: weigh a design first.
 */
export function wellFormedValue<T>(value: T): T {
  if (typeof value === 'string') return value.toWellFormed() as T;
  const pending: unknown[] = [value];
  // Repairs the item under `key` of `holder`, or queues it when it holds items of its own.
  const take = (holder: Entry | unknown[], key: string | number) => {
    const item = (holder as Entry)[key];
    if (typeof item === 'string') {
      if (!item.isWellFormed()) (holder as Entry)[key] = item.toWellFormed();
    } else if (typeof item === 'object' && item !== null) {
      pending.push(item);
    }
  };
  while (pending.length > 0) {
    const container = pending.pop();
    if (Array.isArray(container)) {
      for (let i = 0; i < container.length; i++) take(container, i);
    } else if (typeof container === 'object' && container !== null) {
      const object = container as Entry;
      let keys = Object.keys(object);
      if (!keys.every((key) => key.isWellFormed())) {
        rekey(object, keys);
        keys = Object.keys(object);
      }
      for (const key of keys) take(object, key);
    }
  }
  return value;
}
