import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  ZOOM_LIST_PERCENTS,
  isCurrentZoom,
  labelSizeText,
  storeZoom,
  storedZoom,
  zoomForPercent,
  zoomStep,
  zoomText,
} from './bottomBarRules';

describe('zoom', () => {
  it.each([
    [1, 1, 1.25],
    [1, -1, 0.75],
    [19.9, 1, 20],
    [20, 1, 20],
    [0.6, -1, 0.5],
    [0.5, -1, 0.5],
  ] as const)('a step from %s by %s gives %s', (zoom, direction, expected) => {
    expect(zoomStep(zoom, direction)).toBe(expected);
  });

  it('sets the list entries held to the limits: 25 % gives 50 %, 500 % gives 5', () => {
    expect(ZOOM_LIST_PERCENTS.map(zoomForPercent)).toEqual([0.5, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 3, 4, 5]);
  });

  it.each([
    [1.375, '138%'],
    [0.5, '50%'],
    [20, '2000%'],
    [2.5, '250%'],
  ])('reads %s as %s', (zoom, text) => {
    expect(zoomText(zoom)).toBe(text);
  });

  it('marks the entry within 0.1 of the current percentage', () => {
    const marked = (zoom: number) => ZOOM_LIST_PERCENTS.filter((p) => isCurrentZoom(p, zoom));
    expect(marked(1.25)).toEqual([125]);
    expect(marked(1.2505)).toEqual([125]);
    expect(marked(1.375)).toEqual([]);
  });
});

describe('size text', () => {
  it.each([
    [60, 30, 'rectangle', 'mm', '60 × 30 mm'],
    [62.5, 30, 'rectangle', 'mm', '63 × 30 mm'],
    [60 / 25.4, 30 / 25.4, 'rectangle', 'in', '2.36 × 1.18 in'],
    [100 / 25.4, 50 / 25.4, 'rectangle', 'in', '3.94 × 1.97 in'],
    [40, 25, 'circle', 'mm', '40 × 40 mm'],
  ] as const)('%s × %s %s in %s: %s', (width, height, type, unit, text) => {
    expect(labelSizeText(width, height, type, unit)).toBe(text);
  });
});

describe('stored zoom', () => {
  let consoleError: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    localStorage.clear();
    consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['nothing stored', null, null],
    ['a zoom of 3', '{"canvasScale":3}', 3],
    ['a zoom past the upper limit', '{"canvasScale":35}', 20],
    ['a zoom below the lower limit', '{"canvasScale":0.1}', 0.5],
    ['a negative zoom', '{"canvasScale":-2}', 0.5],
    ['a zoom of 0', '{"canvasScale":0}', null],
    ['a zoom as text', '{"canvasScale":"3"}', null],
    ['no zoom at all', '{}', null],
    ['a zoom that JSON wrote as null (NaN, Infinity)', '{"canvasScale":null}', null],
    ['a number past the double range', '{"canvasScale":1e999}', null],
  ])('restores %s', (_name, text, zoom) => {
    if (text !== null) localStorage.setItem('gridControlsSettings', text);
    expect(storedZoom()).toBe(zoom);
  });

  it('reports a record that does not parse and restores nothing', () => {
    localStorage.setItem('gridControlsSettings', '{"canvasScale":');
    expect(storedZoom()).toBeNull();
    expect(consoleError).toHaveBeenCalledWith('Failed to parse saved grid controls settings:', expect.anything());
  });

  it('stores the one key', () => {
    storeZoom(2.25);
    expect(localStorage.getItem('gridControlsSettings')).toBe('{"canvasScale":2.25}');
  });
});
