// Small helpers shared by the browser tests.

/**
 * Retries `check` (which throws or rejects until the condition holds) until it passes, then
 * returns its value; after `timeout` ms rethrows the last failure. A guard against slow pages,
 * never a measure of speed.
 */
export async function eventually(check, { timeout = 5000, interval = 20 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    try {
      return await check();
    } catch (e) {
      if (Date.now() >= deadline) throw e;
      await new Promise((r) => setTimeout(r, interval));
    }
  }
}

/** The parsed local-storage record under `key`, or null. */
export function storedRecord(page, key) {
  return page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? 'null'), key);
}
