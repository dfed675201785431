import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  LABEL_SETTINGS_KEY,
  getLabelMargin,
  getLabelName,
  getLabelSize,
  getStoredRulerUnit,
  initializeLabelGlobals,
  labelSettingsFromGlobals,
  readLabelSettings,
  writeLabelSettings,
} from './labelSettings';

const GLOBALS = [
  'labelWidth', 'labelHeight', 'labelMargin', 'labelType', 'labelName', 'designId', 'designKey',
  'isNewDesign', 'labelContent', 'pixelsPerMm', 'csrfToken', '__labelDefaults',
] as const;

function resetGlobals() {
  for (const g of GLOBALS) delete (window as unknown as Record<string, unknown>)[g];
}

/** What the page shell's inline script sets before the scripts run. */
function pageShellStart() {
  window.designKey = '';
  window.csrfToken = '';
  window.labelContent = null;
  window.pixelsPerMm = 3.779528;
}

function store(record: unknown) {
  localStorage.setItem(LABEL_SETTINGS_KEY, typeof record === 'string' ? record : JSON.stringify(record));
}

const valid = { version: 1, widthMm: 80, heightMm: 50, marginMm: 2, labelType: 'rectangle', rulerUnit: 'in', updatedAt: 1 };

beforeEach(() => {
  resetGlobals();
  localStorage.clear();
  vi.spyOn(console, 'log').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('start-up from the stored record', () => {
  const defaults = { w: 60, h: 30, m: 0, type: 'rectangle', name: 'rectangle_60x30', unit: 'mm' };
  it.each([
    ['no record', undefined, defaults],
    ['80 × 50 rectangle in inches', valid, { w: 80, h: 50, m: 2, type: 'rectangle', name: 'rectangle_80x50', unit: 'in' }],
    ['circle 100 × 40 restores 100 × 100',
      { version: 1, widthMm: 100, heightMm: 40, marginMm: 2, labelType: 'circle', rulerUnit: 'in' },
      { w: 100, h: 100, m: 2, type: 'circle', name: 'circle_100x100', unit: 'in' }],
    ['circle 50.8 across', { ...valid, widthMm: 50.8, labelType: 'circle' },
      { w: 50.8, h: 50.8, m: 2, type: 'circle', name: 'circle_50.8x50.8', unit: 'in' }],
    ['version 2', { ...valid, version: 2 }, defaults],
    ['width 5', { ...valid, widthMm: 5 }, defaults],
    ['margin 30 on 50 mm', { ...valid, widthMm: 50, heightMm: 100, marginMm: 30 }, defaults],
    ['unit cm', { ...valid, rulerUnit: 'cm' }, defaults],
    ['width as text', { ...valid, widthMm: '80' }, defaults],
    ['unknown outline', { ...valid, labelType: 'oval' }, defaults],
    ['not JSON', '{version:1', defaults],
    ['an array', [valid], defaults],
    ['JSON null', 'null', defaults],
  ])('%s', (_name, record, want) => {
    if (record !== undefined) store(record);
    pageShellStart();
    initializeLabelGlobals();
    expect([window.labelWidth, window.labelHeight, window.labelMargin, window.labelType]).toEqual([want.w, want.h, want.m, want.type]);
    expect(window.labelName).toBe(want.name);
    expect(window.isNewDesign).toBe(true);
    expect(window.designId).toBe(0);
    expect(getStoredRulerUnit()).toBe(want.unit);
  });

  it('keeps the record as it was', () => {
    store(valid);
    pageShellStart();
    initializeLabelGlobals();
    expect(JSON.parse(localStorage.getItem(LABEL_SETTINGS_KEY)!)).toEqual(valid);
  });

  it('reads a record without updatedAt with the current time', () => {
    vi.spyOn(Date, 'now').mockReturnValue(1234);
    const { updatedAt: _, ...rest } = valid;
    store(rest);
    expect(readLabelSettings()).toEqual({ ...rest, updatedAt: 1234 });
  });

  it('does not use the record when a design key is given', () => {
    store(valid);
    pageShellStart();
    window.designKey = 'ABCDEFGHIJ';
    initializeLabelGlobals();
    expect([window.labelWidth, window.labelHeight, window.labelName]).toEqual([60, 30, 'rectangle_60x30']);
    expect(window.isNewDesign).toBeUndefined();
  });

  it('takes the embedding page defaults when there is no record', () => {
    pageShellStart();
    window.__labelDefaults = { labelName: 'Crate', labelWidth: 100, labelHeight: 'x' as unknown as number, labelType: 'rectangle', designKey: 'K' };
    initializeLabelGlobals();
    expect([window.labelWidth, window.labelHeight, window.labelName, window.designKey]).toEqual([100, 30, 'Crate', 'K']);
  });

  it("takes a lone surrogate in a handed-over name or type as U+FFFD", () => {
    pageShellStart();
    window.__labelDefaults = { labelName: 'Crate\udc00', labelType: 'rectangle\ud800' };
    initializeLabelGlobals();
    expect([window.labelName, window.labelType]).toEqual(['Crate\ufffd', 'rectangle\ufffd']);
  });

  it('names a design by its size when the name is blank', () => {
    pageShellStart();
    Object.assign(window, { labelName: '  ', labelWidth: 60.0000004, labelHeight: '25.5' });
    initializeLabelGlobals();
    expect(window.labelName).toBe('rectangle_60x25.5');
  });
});

describe('accessors', () => {
  it.each([
    ['px', { width: 226.77168, height: 113.38584, scale: 1 }],
    ['mm', { width: 60, height: 30, scale: 3.779528 }],
    ['in', { width: 60 / 25.4, height: 30 / 25.4, scale: 96.0000112 }],
  ] as const)('getLabelSize in %s for the default 60 × 30', (unit, want) => {
    const got = getLabelSize(unit);
    expect(got.width).toBeCloseTo(want.width, 6);
    expect(got.height).toBeCloseTo(want.height, 6);
    expect(got.scale).toBeCloseTo(want.scale, 6);
  });

  it.each([
    [{ labelWidth: 0, labelHeight: 'abc', pixelsPerMm: 0 }, { width: 60, height: 30, scale: 3.779528 }],
    [{ labelWidth: '80', labelHeight: 40, pixelsPerMm: 2 }, { width: 80, height: 40, scale: 2 }],
  ])('getLabelSize falls back per global %#', (globals, want) => {
    Object.assign(window, globals);
    expect(getLabelSize('mm')).toEqual(want);
  });

  it.each([
    [5, 'px', 18.89764],
    [5, 'mm', 5],
    [25.4, 'in', 1],
    [undefined, 'px', 0],
    ['junk', 'mm', 0],
  ] as const)('getLabelMargin(%s, %s)', (margin, unit, want) => {
    window.labelMargin = margin as unknown as number;
    expect(getLabelMargin(unit)).toBeCloseTo(want, 6);
  });

  it.each([
    [undefined, 'New Design'],
    ['', 'New Design'],
    ['Crate', 'Crate'],
  ])('getLabelName with %j', (name, want) => {
    window.labelName = name;
    expect(getLabelName()).toBe(want);
  });
});

describe('writeLabelSettings', () => {
  const input = { widthMm: 10, heightMm: 10, marginMm: 5, labelType: 'rectangle', rulerUnit: 'mm' } as const;

  it('writes the seven fields in order', () => {
    vi.spyOn(Date, 'now').mockReturnValue(99);
    writeLabelSettings({ ...input, widthMm: 20, heightMm: 70, labelType: 'circle' });
    expect(localStorage.getItem(LABEL_SETTINGS_KEY)).toBe(
      '{"version":1,"widthMm":20,"heightMm":20,"marginMm":5,"labelType":"circle","rulerUnit":"mm","updatedAt":99}',
    );
  });

  it.each([
    ['margin half the size', input, true],
    ['margin over half', { ...input, marginMm: 5.01 }, false],
    ['too wide', { ...input, widthMm: 200.5 }, false],
    ['negative margin', { ...input, marginMm: -1 }, false],
    ['not a number', { ...input, heightMm: NaN }, false],
    ['rectangle height under 10', { ...input, widthMm: 50, heightMm: 9, marginMm: 0 }, false],
    ['circle ignores its height', { ...input, widthMm: 50, heightMm: 9, marginMm: 0, labelType: 'circle' }, true],
  ] as const)('%s', (_name, settings, written) => {
    store(valid);
    writeLabelSettings(settings);
    const now = JSON.parse(localStorage.getItem(LABEL_SETTINGS_KEY)!);
    if (written) expect(now.widthMm).toBe(settings.widthMm);
    else expect(now).toEqual(valid);
  });

  it('ignores a storage failure', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    expect(() => writeLabelSettings(input)).not.toThrow();
  });
});

describe('labelSettingsFromGlobals', () => {
  it.each([
    ['nothing set', {}, undefined, { widthMm: 60, heightMm: 30, marginMm: 0, labelType: 'rectangle', rulerUnit: 'mm' }],
    ['circle takes its width', { labelWidth: 40, labelHeight: 10, labelType: 'circle', labelMargin: 3 }, 'in',
      { widthMm: 40, heightMm: 40, marginMm: 3, labelType: 'circle', rulerUnit: 'in' }],
    ['unknown outline is a rectangle', { labelWidth: 'x', labelHeight: 0, labelType: 'oval', labelMargin: 'y' }, null,
      { widthMm: 60, heightMm: 30, marginMm: 0, labelType: 'rectangle', rulerUnit: 'mm' }],
  ] as const)('%s', (_name, globals, unit, want) => {
    Object.assign(window, globals);
    expect(labelSettingsFromGlobals(unit)).toEqual(want);
  });
});
