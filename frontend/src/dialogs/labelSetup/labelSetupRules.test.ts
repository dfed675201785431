import { describe, expect, it } from 'vitest';
import {
  acceptedSizeMm,
  fieldText,
  isPresetChosen,
  presetLabel,
  previewBox,
  previewCaption,
  readField,
  validateLabelSize,
} from './labelSetupRules';

const INCH = '"';

describe('validateLabelSize', () => {
  type Case = [string, number, number, number, 'mm' | 'in', string | null];
  it.each<Case>([
    // millimetres: the limits themselves pass
    ['the smallest label', 10, 10, 0, 'mm', null],
    ['the largest label with the largest margin', 200, 200, 50, 'mm', null],
    ['a margin of exactly half the shorter side', 200, 10, 5, 'mm', null],
    ['width 9', 9, 30, 0, 'mm', 'Label width cannot be less than 10mm (10mm)'],
    ['an empty width (0)', 0, 30, 0, 'mm', 'Label width cannot be less than 10mm (10mm)'],
    ['width 200.5', 200.5, 30, 0, 'mm', 'Label width cannot be greater than 200mm (200mm)'],
    ['height 9.99', 60, 9.99, 0, 'mm', 'Label height cannot be less than 10mm (10mm)'],
    ['height 201', 60, 201, 0, 'mm', 'Label height cannot be greater than 200mm (200mm)'],
    ['a negative margin', 60, 30, -0.1, 'mm', 'Margin cannot be less than 0mm'],
    ['margin 60 on 100 × 100, the 50 mm rule before the half rule', 100, 100, 60, 'mm', 'Margin cannot be greater than 50mm (50mm)'],
    ['margin 5.5 on 200 × 10', 200, 10, 5.5, 'mm', 'Margin cannot exceed half of the label size'],
    ['width and height both wrong: width first', 5, 500, 0, 'mm', 'Label width cannot be less than 10mm (10mm)'],
    ['a width that is no number', NaN, 30, 0, 'mm', 'Label width cannot be less than 10mm (10mm)'],
    // inches: the same rules after × 25.4, the limits named in inches
    ['0.35 in wide', 0.35, 1, 0, 'in', `Label width cannot be less than 10mm (0.39${INCH})`],
    ['7.9 in high', 2, 7.9, 0, 'in', `Label height cannot be greater than 200mm (7.87${INCH})`],
    ['a 2 in margin', 7, 7, 2, 'in', `Margin cannot be greater than 50mm (1.97${INCH})`],
    // the limits the dialog names in inches are accepted (0.39" is 9.906 mm, 1.97" is 50.038 mm)
    ['the named minimum, 0.39 in', 0.39, 0.39, 0, 'in', null],
    ['the named maximum, 7.87 in', 7.87, 7.87, 1.97, 'in', null],
    ['the named largest margin, 1.97 in', 4, 4, 1.97, 'in', null],
    ['half of a 0.79 in side as 0.395 in', 0.79, 2, 0.395, 'in', null],
    ['but not 0.38 in', 0.38, 1, 0, 'in', `Label width cannot be less than 10mm (0.39${INCH})`],
    ['nor 7.88 in', 7.88, 1, 0, 'in', `Label width cannot be greater than 200mm (7.87${INCH})`],
    ['nor a 1.98 in margin', 5, 5, 1.98, 'in', `Margin cannot be greater than 50mm (1.97${INCH})`],
  ])('%s', (_name, width, height, margin, unit, message) => {
    expect(validateLabelSize(width, height, margin, unit)).toBe(message);
  });
});

describe('acceptedSizeMm', () => {
  it('keeps a size within the limits unrounded (2.36 in is 59.944 mm)', () => {
    expect(acceptedSizeMm({ width: 2.36 * 25.4, height: 30, margin: 2 })).toEqual({ width: 2.36 * 25.4, height: 30, margin: 2 });
  });

  it('holds an inch limit accepted by its allowance to the limit, so the stored settings take it', () => {
    const size = acceptedSizeMm({ width: 0.39 * 25.4, height: 7.87 * 25.4, margin: 1.97 * 25.4 });
    expect(size).toEqual({ width: 10, height: 199.898, margin: 5 });
    expect(acceptedSizeMm({ width: 100, height: 100, margin: 1.97 * 25.4 }).margin).toBe(50);
  });
});

describe('fields and presets', () => {
  it.each([
    ['12', 12],
    [' 2.36 ', 2.36],
    ['', 0],
    ['-', 0],
    ['1e3', 1000],
  ])('reads the field text %j as %s', (text, value) => {
    expect(readField(text)).toBe(value);
  });

  it.each([
    [59.944, 'mm', '60'],
    [62.5, 'mm', '63'],
    [2.3622, 'in', '2.36'],
    [2, 'in', '2.00'],
  ] as const)('shows %s in %s as %s', (value, unit, text) => {
    expect(fieldText(value, unit)).toBe(text);
  });

  it.each([
    [25, 'mm', '25'],
    [0.75, 'in', '0.75'],
    [2, 'in', '2'],
    [1.5, 'in', '1.5'],
  ] as const)('labels the preset %s %s as %s', (value, unit, text) => {
    expect(presetLabel(value, unit)).toBe(text);
  });

  it('marks a preset within 0.01 of the value', () => {
    expect(isPresetChosen(2.3622, 2.36)).toBe(true);
    expect(isPresetChosen(1.99, 2)).toBe(false);
    expect(isPresetChosen(60 / 25.4, 2.36)).toBe(true);
  });
});

describe('LabelSizePreview', () => {
  it.each([
    ['200 × 10 mm', 200, 10, false, 'mm', 180, 9],
    ['20 × 20 mm', 20, 20, false, 'mm', 50, 50],
    ['the same 20 mm in inches', 20 / 25.4, 20 / 25.4, false, 'in', 50, 50],
    ['a circle of 40 mm with a height of 25', 40, 25, true, 'mm', 100, 100],
    ['a tall label', 30, 100, false, 'mm', 54, 180],
    ['a side typed as 0 or below', -5, 0, false, 'mm', 0, 0],
  ] as const)('draws %s as %s × %s px', (_name, width, height, isCircle, unit, a, b) => {
    const box = previewBox(width, height, isCircle, unit);
    expect(box.width).toBeCloseTo(a, 9);
    expect(box.height).toBeCloseTo(b, 9);
  });

  it.each([
    [59.944, 'mm', '60 mm'],
    [2.3622, 'in', `2.36${INCH}`],
    [2, 'in', `2${INCH}`],
    [1.5, 'in', `1.5${INCH}`],
  ] as const)('captions %s %s as %s', (value, unit, text) => {
    expect(previewCaption(value, unit)).toBe(text);
  });
});
