// The bottom bar's rules: the zoom steps and list, the size text, and the zoom kept in web storage
// under "gridControlsSettings". No views here.

import { clampZoom, ZOOM_STEP } from '../canvas/fit';
import type { RulerUnit } from '../model/labelSettings';
import { readStoredSettings, writeStoredSettings, type StoredSettingsRecord } from '../model/storedSettings';

export const ZOOM_LIST_PERCENTS: readonly number[] = [25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 300, 400, 500];

/** One button press: a quarter step up or down, within 0.5 to 20. */
export const zoomStep = (zoom: number, direction: 1 | -1) => clampZoom(zoom + direction * ZOOM_STEP);

/** A list entry's zoom; entries below the lower limit give the limit (25 % gives 50 %). */
export const zoomForPercent = (percent: number) => clampZoom(percent / 100);

export const zoomText = (zoom: number) => `${Math.round(zoom * 100)}%`;

export const isCurrentZoom = (percent: number, zoom: number) => Math.abs(percent - zoom * 100) < 0.1;

/** "{w} × {h} mm" in whole millimetres, "{w} × {h} in" with two decimals; a circle shows its width twice. */
export function labelSizeText(width: number, height: number, labelType: string, unit: RulerUnit): string {
  const h = labelType === 'circle' ? width : height;
  const show = (n: number) => (unit === 'in' ? n.toFixed(2) : String(Math.round(n)));
  return `${show(width)} × ${show(h)} ${unit}`;
}

export interface GridControlsSettings {
  canvasScale: number;
}

// 0 stands for "nothing stored": it is no zoom, and the reader takes only finite numbers anyway.
export const GRID_CONTROLS_SETTINGS: StoredSettingsRecord<GridControlsSettings> = {
  key: 'gridControlsSettings',
  defaults: { canvasScale: 0 },
  parseFailureMessage: 'Failed to parse saved grid controls settings:',
};

/**
 * The stored zoom, held to 0.5 to 20, or null when none is stored. A record edited by hand or damaged
 * may hold text, NaN, 0 or a zoom past the limits: only a finite number is taken, and only within them.
 */
export function storedZoom(): number | null {
  const { canvasScale } = readStoredSettings(GRID_CONTROLS_SETTINGS);
  return canvasScale ? clampZoom(canvasScale) : null;
}

export function storeZoom(canvasScale: number): void {
  writeStoredSettings(GRID_CONTROLS_SETTINGS, { canvasScale });
}
