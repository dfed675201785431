// The image processing dialog's choices, their stored record and the threshold's steps and percentage.

import type { StoredSettingsRecord } from '../../model/storedSettings';

export interface ImageProcessorSettings {
  /** 0-255; the step buttons leave fractions. */
  threshold: number;
  invertColor: boolean;
  makeWhiteTransparent: boolean;
  smoothEdges: boolean;
  removeWhitespace: boolean;
}

export const DEFAULT_THRESHOLD = Math.round(255 * 0.75);

/** Stored on Confirm only. A threshold of 0 reads as the default; stored "off" switches stay off. */
export const IMAGE_PROCESSOR_SETTINGS: StoredSettingsRecord<ImageProcessorSettings> = {
  key: 'imageProcessorSettings',
  defaults: {
    threshold: DEFAULT_THRESHOLD,
    invertColor: false,
    makeWhiteTransparent: true,
    smoothEdges: false,
    removeWhitespace: true,
  },
  parseFailureMessage: 'Failed to parse saved image processor settings:',
  rules: { makeWhiteTransparent: 'present', removeWhitespace: 'present' },
};

/** 5 % of the range. */
export const THRESHOLD_STEP = 255 * 0.05;

export function stepThreshold(threshold: number, direction: -1 | 1): number {
  return Math.min(255, Math.max(0, threshold + direction * THRESHOLD_STEP));
}

/** "75%" for 191: a whole percentage of 255, halves up. */
export function thresholdPercent(threshold: number): string {
  return `${Math.round((threshold / 255) * 100)}%`;
}
