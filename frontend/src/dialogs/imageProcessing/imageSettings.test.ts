import { afterEach, describe, expect, it, vi } from 'vitest';
import { readStoredSettings } from '../../model/storedSettings';
import { IMAGE_PROCESSOR_SETTINGS, stepThreshold, thresholdPercent } from './imageSettings';

const D = IMAGE_PROCESSOR_SETTINGS.defaults;

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('stored image processor settings', () => {
  it.each([
    ['no record', null, D],
    ['a stored threshold of 0 comes back as 191', '{"threshold":0}', D],
    ['stored "off" switches stay off', '{"makeWhiteTransparent":false,"removeWhitespace":false}',
      { ...D, makeWhiteTransparent: false, removeWhitespace: false }],
    ['stored "on" switches', '{"threshold":100.5,"invertColor":true,"smoothEdges":true}',
      { ...D, threshold: 100.5, invertColor: true, smoothEdges: true }],
  ])('%s', (_name, text, expected) => {
    if (text !== null) localStorage.setItem('imageProcessorSettings', text);
    expect(readStoredSettings(IMAGE_PROCESSOR_SETTINGS)).toEqual(expected);
  });

  it('falls back to the defaults on a record that is no JSON, with a console line', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    localStorage.setItem('imageProcessorSettings', '{threshold');
    expect(readStoredSettings(IMAGE_PROCESSOR_SETTINGS)).toEqual(D);
    expect(error.mock.calls[0][0]).toBe('Failed to parse saved image processor settings:');
  });
});

describe('threshold steps', () => {
  it('moves by 5 % of 255 and shows whole percentages', () => {
    expect(D.threshold).toBe(191);
    expect(thresholdPercent(191)).toBe('75%');
    expect(stepThreshold(191, -1)).toBe(178.25);
    expect(thresholdPercent(178.25)).toBe('70%');
    expect(thresholdPercent(255 / 8)).toBe('13%'); // 12.5 rounds up
  });

  it('stops at the ends', () => {
    let down = 191;
    let up = 191;
    for (let i = 0; i < 30; i++) {
      down = stepThreshold(down, -1);
      up = stepThreshold(up, 1);
    }
    expect([down, up]).toEqual([0, 255]);
  });
});
