import Konva from 'konva';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { getShapeDefaults, type TextShape, type TextWrap } from '../../model/shapes';
import { TextBlock } from './textBlock';
import { measureTextBox } from './textFit';

// jsdom has no 2D canvas: a font of made-up metrics stands in, with what a real one does to a layout.
// Advances differ by character and are not whole pixels; pairs kern, "fi" is a ligature, an emoji
// joined by U+200D to the next is one glyph and a combining mark has no advance, unless it has no
// character to sit on (then it is drawn on a dotted circle).
const ADVANCE: Record<string, number> = { i: 0.23, l: 0.23, ' ': 0.28, '-': 0.33, m: 0.83, w: 0.72, W: 0.94 };
const KERNING: Record<string, number> = { AV: -0.07, To: -0.08, 'e ': 0.013, ' a': -0.011, 'w.': -0.05, '—a': 0.06 };

function advance(char: string, first: boolean): number {
  if (/\p{M}/u.test(char)) return first ? 0.4 : 0;
  if (/\p{Extended_Pictographic}|\p{Regional_Indicator}/u.test(char)) return 1.25;
  if (/[\u3000-\u9fff]/u.test(char)) return 1;
  return ADVANCE[char] ?? 0.41 + ((char.codePointAt(0) as number) % 7) * 0.0371;
}

/** The width of a text in a font of `size` px. */
function fakeWidth(text: string, size: number): number {
  const chars = [...text];
  let em = 0;
  chars.forEach((char, k) => {
    const joined = k > 0 && chars[k - 1] === '\u200d';
    if (!joined) em += advance(char, k === 0);
    em += KERNING[char + (chars[k + 1] ?? '')] ?? 0;
    if (char === 'f' && chars[k + 1] === 'i') em -= 0.1;
  });
  return em * size;
}

/** Characters measured since the last `beforeEach`. */
let measured = 0;

beforeEach(() => {
  measured = 0;
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(() => {
    const context = {
      font: '10px sans-serif',
      measureText: (text: string) => {
        measured += text.length;
        return { width: fakeWidth(text, Number(/([\d.]+)px/.exec(context.font)?.[1] ?? 10)) };
      },
      save() {},
      restore() {},
    };
    return context as never;
  });
});

/** What a text node lays out: its lines and its width. */
const laidOut = (node: Konva.Text) => ({ lines: node.textArr, textWidth: node.textWidth, height: node.height() });

function sameAsKonva(attrs: Konva.TextConfig) {
  expect(laidOut(new TextBlock(attrs))).toEqual(laidOut(new Konva.Text(attrs)));
}

const PROSE =
  'Shipping address: parcel 42, batch lot 7 — expiry 2026-01-31. Weight 1.5 kg; price 12,50 €. ' +
  'The thermal printer prints the label on a roll of paper, one label after another, and the ' +
  'barcode value is checked before it prints. AVAST To whom it may concern, fine print follows.';

const TEXTS: [string, string][] = [
  ['prose', PROSE],
  ['dashes and spaces', 'well-known long-running re-entry -- a dash - spaced  two  blanks   three-- - -x- end-'],
  ['blanks at the ends and empty paragraphs', '   leading blanks\n\ntrailing blanks   \n \n  both  \n'],
  ['one long word', 'w'.repeat(160)],
  ['CJK', '日本語のテキストを折り返す。漢字と仮名が混ざった文章です。'.repeat(3)],
  ['accents and combining marks', 'Ça été déjà vu — naïve façade, e\u0301 a\u0308 o\u0302\u0323 and \u0301 a mark after a blank, x\u0301\u0302\u0303.'],
  ['emoji', 'ok 👍🏽 family 👨\u200d👩\u200d👧\u200d👦 flags 🇩🇪🇫🇷 keycap 1\ufe0f\u20e3 ✌\ufe0f tones 👋🏻🏿 done'],
  ['digits, which are emoji characters', '1234567890'.repeat(12) + ' #*0 12 34'],
  ['other blanks', 'tab\there no\u00a0break ideographic\u3000space thin\u2009space\u200bzero width'],
  ['a lone surrogate', 'a\ud800b a\udc00 c \ud83d'],
];

describe('the line breaker makes Konva.Text’s lines', () => {
  const wraps = ['word', 'char', 'none'];
  const widths = [37, 100, 213.5];
  describe.each(TEXTS)('%s', (_, text) => {
    it.each(wraps.flatMap((wrap) => widths.map((width) => [wrap, width] as const)))('wrap %s in %d px', (wrap, width) => {
      sameAsKonva({ text, wrap, width, fontSize: 12, fontFamily: 'Arial', lineHeight: 1.2 });
    });

    it.each([
      ['negative letter spacing', { letterSpacing: -3 }],
      ['letter spacing that makes longer prefixes narrower', { letterSpacing: -5, fontSize: 9 }],
      ['positive letter spacing', { letterSpacing: 4.5 }],
      ['a small font', { fontSize: 6 }],
      ['a large font', { fontSize: 31 }],
      ['a box that cuts lines off at its bottom', { height: 40 }],
      ['an ellipsis where the box cuts', { height: 40, ellipsis: true }],
      ['an ellipsis on unwrapped lines', { wrap: 'none', ellipsis: true }],
      ['justified lines', { align: 'justify' }],
      ['padding', { padding: 7, height: 70 }],
      ['a box narrower than a character', { width: 3 }],
      ['no width', { width: undefined }],
    ])('with %s', (_, fields) => {
      sameAsKonva({ text, wrap: 'word', width: 80, fontSize: 12, fontFamily: 'Arial', lineHeight: 1.2, ...fields });
      sameAsKonva({ text, wrap: 'char', width: 80, fontSize: 12, fontFamily: 'Arial', lineHeight: 1.2, ...fields });
    });
  });

  // Konva splits the rest of a paragraph anew for each line: a mark whose blank went with the line
  // before is a character of its own there, not part of the blank's.
  it.each(['char', 'word'])('a line that begins with a mark, wrapped at %s, in boxes of 3 to 60 px', (wrap) => {
    const attrs = { text: 'aaaa \u0301WWWW cccc', wrap, width: 32, fontSize: 12 };
    expect(new Konva.Text(attrs).textArr.some((line) => line.text.startsWith('\u0301'))).toBe(true);
    for (let width = 3; width <= 60; width += 0.5) sameAsKonva({ ...attrs, width });
  });

  it('in a sweep of texts, boxes, fonts and spacings', () => {
    let seed = 34;
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
    const pick = <T,>(list: T[]) => list[Math.floor(random() * list.length)];
    const words = PROSE.split(' ').concat(['-', '--', 'a-b', '👨\u200d💻', 'e\u0301', '漢字', '', 'fi']);
    for (let run = 0; run < 300; run++) {
      const text = Array.from({ length: 1 + Math.floor(random() * 60) }, () => pick(words)).join(pick([' ', '  ', '\n', ' - ']));
      sameAsKonva({
        text,
        wrap: pick(wraps),
        width: 5 + random() * 300,
        height: pick([undefined, 20 + random() * 200]),
        fontSize: pick([6, 8, 12, 17.5, 40]),
        letterSpacing: pick([-5, -1.3, 0, 0, 2, 20]),
        ellipsis: pick([false, true]),
        align: pick(['left', 'center', 'justify']),
        lineHeight: 1.2,
      });
    }
  });
});

describe('laying out a long text', () => {
  const text = (fields: Partial<TextShape>): TextShape =>
    ({ ...getShapeDefaults('text'), id: 't', name: 't', fontSize: 12, fontFamily: 'Arial', ...fields }) as TextShape;

  /** Words of the prose in a random order, so that no line repeats another. */
  function shuffled(length: number): string {
    const words = PROSE.split(' ');
    let seed = 7;
    const out: string[] = [];
    while (out.join(' ').length < length) out.push(words[(seed = (seed * 48271) % 2147483647) % words.length]);
    return out.join(' ').slice(0, length);
  }

  // Konva measures prefixes of the whole rest of the paragraph for each line: millions of characters
  // for ten thousand, most of a minute in the window.
  it.each<[string, string, TextWrap, number]>([
    ['words in a narrow box', shuffled(10_000), 'word', 100],
    ['one word wrapped at characters', 'w'.repeat(10_000), 'char', 20],
    ['words in a wide box', shuffled(10_000), 'word', 300],
  ])('%s measures a few dozen characters for each of its own', (_, value, wrap, width) => {
    const box = measureTextBox(value, text({ text: value, wrap, width, height: 20 }));
    expect(box.height).toBeGreaterThan(1000);
    expect(measured).toBeLessThan(50 * value.length);
  });
});
