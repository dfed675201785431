import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LABEL_SETTINGS_KEY, LABEL_SIZE_CHANGED_EVENT, type LabelSizeChangedDetail } from '../model/labelSettings';
import { useDesignStore } from '../store/designStore';
import { applyLabelSize, shownLabel } from './applyLabelSize';

const stored = () => JSON.parse(localStorage.getItem(LABEL_SETTINGS_KEY) ?? 'null');
const globals = () => [window.labelWidth, window.labelHeight, window.labelMargin, window.labelType];

let events: LabelSizeChangedDetail[];
const onEvent = (e: Event) => events.push((e as CustomEvent<LabelSizeChangedDetail>).detail);

beforeEach(() => {
  localStorage.clear();
  Object.assign(window, { labelWidth: 60, labelHeight: 30, labelMargin: 1, labelType: 'rectangle', pixelsPerMm: 3.779528 });
  events = [];
  window.addEventListener(LABEL_SIZE_CHANGED_EVENT, onEvent);
  vi.spyOn(console, 'log').mockImplementation(() => {});
});
afterEach(() => {
  window.removeEventListener(LABEL_SIZE_CHANGED_EVENT, onEvent);
  vi.restoreAllMocks();
});

describe('applyLabelSize', () => {
  it('sets the globals, tells the editor, sizes the canvas and stores the settings', () => {
    let seenByListener: unknown[] = [];
    const listener = () => (seenByListener = globals());
    window.addEventListener(LABEL_SIZE_CHANGED_EVENT, listener);
    applyLabelSize(80, 50, 2, 'rectangle', 'in');
    window.removeEventListener(LABEL_SIZE_CHANGED_EVENT, listener);

    expect(globals()).toEqual([80, 50, 2, 'rectangle']);
    expect(seenByListener).toEqual([80, 50, 2, 'rectangle']);
    expect(events).toEqual([{ width: 80, height: 50, margin: 2, labelType: 'rectangle' }]);
    expect(useDesignStore.getState().canvasSizePixels).toEqual({ width: 80 * 3.779528, height: 50 * 3.779528 });
    expect(stored()).toMatchObject({ widthMm: 80, heightMm: 50, marginMm: 2, labelType: 'rectangle', rulerUnit: 'in' });
  });

  it('makes a circle as high as it is wide (40 × 25 gives 40 × 40)', () => {
    applyLabelSize(40, 25, 0, 'circle', 'mm');
    expect(globals()).toEqual([40, 40, 0, 'circle']);
    expect(events[0]).toMatchObject({ width: 40, height: 40 });
    expect(stored()).toMatchObject({ widthMm: 40, heightMm: 40, labelType: 'circle' });
  });

  it('keeps the margin and outline of the globals when given none', () => {
    window.labelType = 'circle';
    applyLabelSize(50, 20, undefined, undefined, 'mm');
    expect(globals()).toEqual([50, 50, 1, 'circle']);
    expect(events[0]).toEqual({ width: 50, height: 50, margin: undefined, labelType: undefined });
    expect(stored()).toMatchObject({ widthMm: 50, heightMm: 50, marginMm: 1, labelType: 'circle' });
  });

  it('applies a size that the stored settings refuse, and keeps the old record', () => {
    applyLabelSize(60, 30, 0, 'rectangle', 'mm');
    applyLabelSize(5, 30, 0, 'rectangle', 'mm');
    expect(globals()).toEqual([5, 30, 0, 'rectangle']);
    expect(stored()).toMatchObject({ widthMm: 60 });
  });
});

describe('shownLabel', () => {
  it('shows the globals in the unit, with the defaults for a label that has none', () => {
    expect(shownLabel('in')).toEqual({ width: 60 / 25.4, height: 30 / 25.4, labelType: 'rectangle' });
    Object.assign(window, { labelWidth: 0, labelHeight: undefined, labelType: '' });
    expect(shownLabel('mm')).toEqual({ width: 60, height: 30, labelType: 'rectangle' });
  });
});
