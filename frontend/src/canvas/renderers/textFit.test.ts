import { describe, expect, it, vi } from 'vitest';
import { getShapeDefaults, type TextShape } from '../../model/shapes';
import {
  applyTextTransform,
  fittedTextBox,
  fontStyle,
  measureTextBox,
  textAttrs,
  textDecoration,
  type TextLayout,
} from './textFit';

const text = (fields: Partial<TextShape> = {}): TextShape =>
  ({ ...getShapeDefaults('text'), id: 't', name: 't', ...fields }) as TextShape;

/** A layout of 6 px per character and 15 px per line, remembering what it was asked. */
function fakeLayout(): TextLayout & { calls: Parameters<TextLayout>[0][] } {
  const calls: Parameters<TextLayout>[0][] = [];
  const layout = vi.fn((attrs: Parameters<TextLayout>[0]) => {
    calls.push(attrs);
    const lines = attrs.text.split('\n');
    return {
      width: Math.max(...lines.map((line) => line.length * 6)),
      height: lines.length * 15,
    };
  });
  return Object.assign(layout, { calls });
}

describe('applyTextTransform', () => {
  it.each([
    ['hello WORLD', 'uppercase', 'HELLO WORLD'],
    ['hello WORLD', 'lowercase', 'hello world'],
    ['hello WORLD', 'capitalize', 'Hello World'],
    // Only blanks separate the pieces: the word after the line break is not capitalised.
    ['hello\nworld', 'capitalize', 'Hello\nworld'],
    ['two  blanks', 'capitalize', 'Two  Blanks'],
    ['Mixed Case', 'none', 'Mixed Case'],
    ['Mixed Case', 'title', 'Mixed Case'],
    [14, 'uppercase', '14'],
  ])('%j with %s gives %j', (value, transform, shown) => {
    expect(applyTextTransform(value, transform)).toBe(shown);
  });
});

describe('font style and decoration', () => {
  it.each([
    [{ bold: false, italic: false, underline: false, strikethrough: false }, '', ''],
    [{ bold: true, italic: false, underline: true, strikethrough: false }, 'bold ', 'underline '],
    [{ bold: true, italic: true, underline: true, strikethrough: true }, 'bold italic ', 'underline line-through '],
    [{ bold: false, italic: true, underline: false, strikethrough: true }, 'italic ', 'line-through '],
  ])('%j', (fields, style, decoration) => {
    expect([fontStyle(fields), textDecoration(fields)]).toEqual([style, decoration]);
  });
});

describe('the text node', () => {
  it('lays the glyphs out in the box less the outline, centred on the position', () => {
    const attrs = textAttrs(text({ x: 100, y: 50, width: 120, height: 20, strokeWidth: 2, textTransform: 'uppercase', text: 'ab' }));
    expect(attrs).toMatchObject({ width: 118, height: 18, offsetX: 59, offsetY: 9, text: 'AB', ellipsis: false, hitStrokeWidth: 10 });
  });

  it.each([
    ['not locked', {}, false, true],
    ['locked', { locked: true }, false, false],
    ['a background', {}, true, false],
  ])('is draggable or not when %s', (_, fields, isBackground, draggable) => {
    expect(textAttrs(text(fields), isBackground).draggable).toBe(draggable);
  });

  it('dashes the glyph outline only when asked', () => {
    expect(textAttrs(text({ strokeDash: [3, 3] })).dash).toBeUndefined();
    expect(textAttrs(text({ hasStrokeDash: true, strokeDash: [3, 3] })).dash).toEqual([3, 3]);
  });
});

describe('measuring and fitting a text box', () => {
  it.each([
    ['no outline', 0, { width: 60, height: 15 }],
    ['an outline of 2 adds 2 both ways, so nothing is cut', 2, { width: 62, height: 17 }],
  ])('one line with %s', (_, strokeWidth, size) => {
    expect(measureTextBox('0123456789', text({ strokeWidth }), fakeLayout())).toEqual(size);
  });

  it('never answers less than the minimum size plus the outline', () => {
    expect(measureTextBox('', text({ strokeWidth: 1 }), () => ({ width: 0, height: 1 }))).toEqual({
      width: 3.01,
      height: 3.01,
    });
  });

  it('lays an unwrapped text out freely and a wrapped one in its box less the outline', () => {
    const layout = fakeLayout();
    measureTextBox('abc', text({ wrap: 'none', width: 80 }), layout);
    measureTextBox('abc', text({ wrap: 'word', width: 80, strokeWidth: 4 }), layout);
    measureTextBox('abc', text({ wrap: 'char', width: 3, strokeWidth: 2 }), layout);
    expect(layout.calls.map((call) => call.width)).toEqual([undefined, 76, 2.01]);
  });

  it('measures the shown text in the shape font', () => {
    const layout = fakeLayout();
    measureTextBox('ab', text({ textTransform: 'uppercase', bold: true, fontFamily: 'Courier', letterSpacing: 2 }), layout);
    expect(layout.calls[0]).toMatchObject({ text: 'AB', fontStyle: 'bold ', fontFamily: 'Courier', letterSpacing: 2 });
  });

  it('fits a box to its text keeping the top-left corner', () => {
    const shape = text({ text: '0123456789', x: 100, y: 50, width: 125, height: 18 });
    expect(fittedTextBox(shape, fakeLayout())).toEqual({ x: 67.5, y: 48.5, width: 60, height: 15 });
  });

  it.each([
    ['within half a pixel', 60.5, 14.5, true],
    ['just beyond it in width', 60.51, 15, false],
    ['just beyond it in height', 60, 14.49, false],
  ])('a box %s is left alone or refitted', (_, width, height, untouched) => {
    expect(fittedTextBox(text({ text: '0123456789', width, height }), fakeLayout()) === null).toBe(untouched);
  });
});
