import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readStoredSettings, writeStoredSettings, type StoredSettingsRecord } from './storedSettings';

interface Sample {
  printerName: string;
  dpi: number;
  offsetX: number;
  rotate90: boolean;
  whiteTransparent: boolean;
}

const SAMPLE: StoredSettingsRecord<Sample> = {
  key: 'sampleSettings',
  defaults: { printerName: '', dpi: 203, offsetX: 0, rotate90: false, whiteTransparent: true },
  parseFailureMessage: 'Failed to parse saved sample settings:',
  rules: { whiteTransparent: 'present' },
};
const D = SAMPLE.defaults;

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  localStorage.clear();
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('readStoredSettings', () => {
  it.each<[string, string | null, Sample]>([
    ['no record', null, D],
    ['every key stored', '{"printerName":"Zebra","dpi":300,"offsetX":1.5,"rotate90":true,"whiteTransparent":false}',
      { printerName: 'Zebra', dpi: 300, offsetX: 1.5, rotate90: true, whiteTransparent: false }],
    ['missing keys take their defaults', '{"dpi":600}', { ...D, dpi: 600 }],
    ['false-like values take their defaults', '{"printerName":"","dpi":0,"offsetX":null,"rotate90":false}', D],
    ['"present" keeps a stored false', '{"whiteTransparent":false}', { ...D, whiteTransparent: false }],
    ['"present" with null keeps the default', '{"whiteTransparent":null}', D],
    ['a value of another kind takes its default', '{"printerName":7,"dpi":"300","rotate90":"yes","offsetX":[1]}', D],
    ['one bad value costs no other', '{"dpi":"300","printerName":"Office"}', { ...D, printerName: 'Office' }],
    ['keys the defaults do not name are dropped', '{"dpi":300,"extra":1}', { ...D, dpi: 300 }],
    ['negative numbers are values', '{"offsetX":-2}', { ...D, offsetX: -2 }],
  ])('%s', (_name, text, expected) => {
    if (text !== null) localStorage.setItem(SAMPLE.key, text);
    const read = readStoredSettings(SAMPLE);
    expect(read).toEqual(expected);
    expect(Object.keys(read)).toEqual(Object.keys(D));
    expect(consoleError).not.toHaveBeenCalled();
  });

  it.each([
    ['not JSON', '{dpi:300'],
    ['JSON null', 'null'],
    ['a JSON array', '[300]'],
    ['a JSON number', '300'],
  ])('%s gives the defaults with one console line', (_name, text) => {
    localStorage.setItem(SAMPLE.key, text);
    expect(readStoredSettings(SAMPLE)).toEqual(D);
    expect(consoleError).toHaveBeenCalledTimes(1);
    expect(consoleError.mock.calls[0][0]).toBe('Failed to parse saved sample settings:');
  });

  it('never hands out the defaults object itself', () => {
    const read = readStoredSettings(SAMPLE);
    read.dpi = 1;
    expect(SAMPLE.defaults.dpi).toBe(203);
  });

  it('reads what writeStoredSettings wrote, in key order', () => {
    const settings = { printerName: 'Label', dpi: 300, offsetX: 2, rotate90: true, whiteTransparent: false };
    writeStoredSettings(SAMPLE, settings);
    expect(localStorage.getItem(SAMPLE.key)).toBe(JSON.stringify(settings));
    expect(readStoredSettings(SAMPLE)).toEqual(settings);
  });

  it('a storage that refuses writes leaves a warning, not an exception', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => writeStoredSettings(SAMPLE, D)).not.toThrow();
    expect(warn).toHaveBeenCalledTimes(1);
  });
});
