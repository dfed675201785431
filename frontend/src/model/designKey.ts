// A design's key in the label store: 10 ASCII characters, unique among the stored rows. The page makes
// a key only for an insert that has none; the store itself refuses a key that is already stored.

const KEY_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
export const DESIGN_KEY_LENGTH = 10;

/** 10 characters drawn independently from letters and digits; not checked against stored keys. */
export function generateDesignKey(random: () => number = Math.random): string {
  let key = '';
  for (let i = 0; i < DESIGN_KEY_LENGTH; i++) key += KEY_ALPHABET[Math.floor(random() * KEY_ALPHABET.length)];
  return key;
}

/** Whether the store would take `key` as a key: exactly 10 characters, all ASCII. */
export function isWellFormedDesignKey(key: unknown): key is string {
  return typeof key === 'string' && /^[\x00-\x7f]{10}$/.test(key);
}
