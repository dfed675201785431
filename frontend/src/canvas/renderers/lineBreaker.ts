// The lines of a text block: the same lines, widths and cuts as Konva.Text's own layout (Konva 9), at
// a cost that grows with the text rather than with its square.
//
// Konva finds each line by a binary search over prefixes of the whole rest of its paragraph, and for
// every probe splits that rest into characters again and measures the prefix whole: a paragraph of n
// characters in a narrow box costs about n² / line length (30 s and more for 10,000 characters). Here a
// paragraph is split into characters once, and cut into pieces of about a dozen characters whose widths
// are measured once. A probe whose prefix spans whole pieces wider than the box, less a slack at each
// joint, is known to be too wide without measuring; every other probe is measured whole, as Konva does.
// The probes are the same and come in the same order, so even where a longer prefix is not wider (a
// negative letter spacing) each line ends where Konva ends it.

/** One laid-out line, as Konva.Text keeps it in `textArr`. */
export interface TextLine {
  text: string;
  width: number;
  lastInParagraph: boolean;
}

/** The node attributes the layout reads. `width` and `height` fix the box; undefined or "auto" leave it free. */
export interface TextLayoutInput {
  text: string;
  width: number | 'auto' | undefined;
  height: number | 'auto' | undefined;
  padding: number;
  fontSize: number;
  lineHeight: number;
  letterSpacing: number;
  wrap: string;
  ellipsis: boolean;
  align: string;
}

export interface TextLayout {
  lines: TextLine[];
  /** The widest line as measured before its trailing blanks were cut, as Konva counts it. */
  textWidth: number;
}

/** The canvas width of a text in the node's font (the 2D context's measureText), letter spacing left out. */
export type MeasureText = (text: string) => number;

const ELLIPSIS = '…';

// Konva's characters (its stringToArray): an emoji takes a following skin tone or joiner along, and a
// combining mark joins the character before it, except at the start of the text split.
const EMOJI = /\p{Emoji}/u;
const TAKEN_BY_EMOJI = /\p{Emoji_Modifier}|\u200D/u;
const MARK = /\p{Mn}|\p{Me}|\p{Mc}/u;
const WHITE_SPACE = /\s/;

/**
 * Characters about which shaping joins, reorders or combines (marks, joiners, skin tones, flag halves,
 * Hangul jamo, lone surrogates): no piece ends or starts next to one.
 */
const JOINING = /[\p{M}\p{Cf}\p{Emoji_Modifier}\p{Regional_Indicator}\p{Cs}\u1100-\u11ff\ua960-\ua97f\ud7b0-\ud7ff]/u;
/** A piece is cut after this many characters, at the next blank; without one, at twice as many. */
const PIECE = 12;
/**
 * How much wider or narrower, at most, a text is measured whole than as two pieces cut where pieces are
 * cut, in font sizes: kerning and shaping across the cut come to a fraction of one.
 */
const JOINT_SLACK = 2;

function lowerBound(sorted: Int32Array | number[], value: number, from = 0): number {
  let low = from;
  let high = sorted.length;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (sorted[mid] < value) low = mid + 1;
    else high = mid;
  }
  return low;
}

/** One paragraph, split into Konva's characters once and cut into measured pieces. */
class Paragraph {
  readonly length: number;
  /** Code-unit offset of each code point, and the text's length after the last. */
  private readonly offsets: Int32Array;
  private readonly pointAt: Int32Array;
  private readonly emoji: Uint8Array;
  private readonly takenByEmoji: Uint8Array;
  private readonly mark: Uint8Array;
  /** Whether the split from the paragraph's start skips this code point (an emoji took it). */
  private readonly taken: Uint8Array;
  /** Code-unit offsets where the split from the paragraph's start begins a character. */
  readonly starts: Int32Array;
  /** Code-unit offsets of the pieces' ends (the first is 0), and the measured widths before each. */
  private readonly cuts: Int32Array;
  private readonly widthBefore: Float64Array;

  constructor(
    readonly text: string,
    measure: MeasureText,
    /** Width in px that a joint between pieces may add or take; NaN: measure every probe. */
    private readonly slack: number,
  ) {
    this.length = text.length;
    // Code points as the spread of a string gives them (a lone surrogate stands alone).
    const points: number[] = [];
    const chars: string[] = [];
    let offset = 0;
    for (const char of text) {
      points.push(offset);
      chars.push(char);
      offset += char.length;
    }
    const n = points.length;
    this.offsets = Int32Array.from([...points, text.length]);
    this.pointAt = new Int32Array(text.length + 1).fill(-1);
    this.offsets.forEach((at, point) => (this.pointAt[at] = point));
    this.emoji = new Uint8Array(n);
    this.takenByEmoji = new Uint8Array(n);
    this.mark = new Uint8Array(n);
    const joining = new Uint8Array(n);
    chars.forEach((char, p) => {
      this.emoji[p] = +EMOJI.test(char);
      this.takenByEmoji[p] = +TAKEN_BY_EMOJI.test(char);
      this.mark[p] = +MARK.test(char);
      joining[p] = +JOINING.test(char);
    });
    this.taken = new Uint8Array(n);
    const starts: number[] = [];
    const cuts = [0];
    let sinceCut = 0;
    let taken = false;
    for (let p = 0; p < n; p++) {
      this.taken[p] = +taken;
      const begins = this.begins(p, taken, p === 0);
      taken = begins && this.takesNext(p);
      if (!begins) continue;
      // A piece ends before this character if enough came since the last cut and nothing joins across.
      const afterBlank = text.charCodeAt(points[p] - 1) === 0x20;
      if (p > 0 && sinceCut >= PIECE * (afterBlank ? 1 : 2) && !joining[p] && !joining[p - 1]) {
        cuts.push(points[p]);
        sinceCut = 0;
      }
      starts.push(points[p]);
      sinceCut++;
    }
    if (cuts[cuts.length - 1] !== text.length) cuts.push(text.length);
    this.starts = Int32Array.from(starts);
    this.cuts = Int32Array.from(cuts);
    this.widthBefore = new Float64Array(cuts.length);
    for (let j = 1; j < cuts.length; j++) {
      this.widthBefore[j] = this.widthBefore[j - 1] + measure(text.slice(cuts[j - 1], cuts[j]));
    }
  }

  /** Whether the split begins a character at code point `p` (else it joins the one before, or was taken). */
  private begins(p: number, taken: boolean, first: boolean): boolean {
    if (taken) return false;
    return !!this.emoji[p] || first || !this.mark[p];
  }

  /** Whether the character beginning at code point `p` takes the next one along (an emoji its skin tone or joiner). */
  private takesNext(p: number): boolean {
    return !!this.emoji[p] && !!this.takenByEmoji[p + 1];
  }

  /**
   * Konva's characters of the rest of the paragraph from `start`, which it splits anew: they begin
   * as the paragraph's own do once the two splits agree, a character or so in.
   */
  lineAt(start: number): Line {
    const first = this.pointAt[start];
    const n = this.offsets.length - 1;
    const head: number[] = [];
    let taken = false;
    for (let p = first; p < n; p++) {
      if (p > first && taken === !!this.taken[p]) return new Line(this, start, head, lowerBound(this.starts, this.offsets[p]));
      const begins = this.begins(p, taken, p === first);
      taken = begins && this.takesNext(p);
      if (begins) head.push(this.offsets[p]);
    }
    return new Line(this, start, head, this.starts.length);
  }

  /**
   * A width that the text from `start` to `end` surely is not narrower than, measured or not: the
   * whole pieces inside it, less the slack at each joint (the parts of pieces at its ends count 0).
   */
  atLeast(start: number, end: number): number {
    if (!(this.slack >= 0)) return -Infinity;
    const first = lowerBound(this.cuts, start);
    const last = lowerBound(this.cuts, end + 1, first) - 1;
    if (last - first < 1) return -Infinity;
    const joints = last - first - 1 + (this.cuts[first] > start ? 1 : 0) + (this.cuts[last] < end ? 1 : 0);
    return this.widthBefore[last] - this.widthBefore[first] - joints * this.slack;
  }
}

/** The rest of a paragraph from `start` as Konva splits it into characters: `head`, then the paragraph's own from `tail`. */
class Line {
  readonly count: number;

  constructor(
    private readonly paragraph: Paragraph,
    readonly start: number,
    private readonly head: number[],
    private readonly tail: number,
  ) {
    this.count = head.length + paragraph.starts.length - tail;
  }

  /** Where character `k` begins; the paragraph's end for `k` = count. */
  boundary(k: number): number {
    if (k < this.head.length) return this.head[k];
    return k < this.count ? this.paragraph.starts[this.tail + k - this.head.length] : this.paragraph.length;
  }

  /** Whether character `k` is exactly the one-unit text `char`. */
  is(k: number, char: string): boolean {
    if (k >= this.count) return false;
    const at = this.boundary(k);
    return this.boundary(k + 1) - at === 1 && this.paragraph.text[at] === char;
  }
}

/** Konva.Text's `_setTextData`, line for line where it matters, with the paragraph split and measured once. */
export function layOutText(input: TextLayoutInput, measure: MeasureText): TextLayout {
  const { width, height, padding, letterSpacing, align } = input;
  const paragraphs = input.text.split('\n');
  const fontSize = +input.fontSize;
  const lineHeightPx = input.lineHeight * fontSize;
  const fixedWidth = width !== 'auto' && width !== undefined;
  const fixedHeight = height !== 'auto' && height !== undefined;
  const maxWidth = (width as number) - padding * 2;
  const maxHeightPx = (height as number) - padding * 2;
  const shouldWrap = input.wrap !== 'none';
  const wrapAtWord = input.wrap !== 'char' && shouldWrap;
  const shouldAddEllipsis = input.ellipsis;
  const slack = fontSize > 0 && Number.isFinite(fontSize) ? JOINT_SLACK * fontSize : NaN;

  const textWidthOf = (text: string) => measure(text) + letterSpacing * text.length;
  const additionalWidth = shouldAddEllipsis ? textWidthOf(ELLIPSIS) : 0;
  const lines: TextLine[] = [];
  let textWidth = 0;
  let currentHeightPx = 0;

  const addTextLine = (line: string) => {
    if (align === 'justify') line = line.trim();
    lines.push({ text: line, width: textWidthOf(line), lastInParagraph: false });
  };
  const shouldHandleEllipsis = (heightPx: number) =>
    !shouldWrap || (fixedHeight && heightPx + lineHeightPx > maxHeightPx);
  const tryToAddEllipsisToLastLine = () => {
    const lastLine = lines[lines.length - 1];
    if (!lastLine || !shouldAddEllipsis) return;
    if (fixedWidth) {
      const haveSpace = textWidthOf(lastLine.text + ELLIPSIS) < maxWidth;
      if (!haveSpace) lastLine.text = lastLine.text.slice(0, lastLine.text.length - 3);
    }
    lines.splice(lines.length - 1, 1);
    addTextLine(lastLine.text + ELLIPSIS);
  };

  for (let i = 0, max = paragraphs.length; i < max; ++i) {
    const line = paragraphs[i];
    const lineWidth = textWidthOf(line);
    if (fixedWidth && lineWidth > maxWidth) {
      const paragraph = new Paragraph(line, measure, slack);
      const text = paragraph.text;
      // The width of text[start, end) when `fits` may take it; null when it surely does not.
      const widthIfFits = (start: number, end: number, fits: (w: number) => boolean): number | null => {
        if (!fits(paragraph.atLeast(start, end) + letterSpacing * (end - start))) return null;
        const exact = textWidthOf(text.slice(start, end));
        return fits(exact) ? exact : null;
      };
      let rest = paragraph.lineAt(0);
      while (rest.start < text.length) {
        const start = rest.start;
        let low = 0;
        let high = rest.count;
        let matchWidth = 0;
        const shouldConsiderEllipsis = shouldAddEllipsis && fixedHeight && currentHeightPx + lineHeightPx > maxHeightPx;
        const fits = (w: number) => (shouldConsiderEllipsis ? w + additionalWidth : w) <= maxWidth;
        while (low < high) {
          const mid = (low + high) >>> 1;
          const substrWidth = widthIfFits(start, rest.boundary(mid + 1), fits);
          if (substrWidth !== null) {
            low = mid + 1;
            matchWidth = substrWidth;
          } else {
            high = mid;
          }
        }
        // No character fits: the rest of the paragraph is left out.
        if (low === 0) break;
        if (wrapAtWord) {
          const nextIsSpaceOrDash = rest.is(low, ' ') || rest.is(low, '-');
          let wrapIndex = low;
          if (!(nextIsSpaceOrDash && matchWidth <= maxWidth)) {
            wrapIndex = 0;
            for (let k = low - 1; k >= 0 && !wrapIndex; k--) if (rest.is(k, ' ') || rest.is(k, '-')) wrapIndex = k + 1;
          }
          if (wrapIndex > 0) {
            low = wrapIndex;
            matchWidth = textWidthOf(text.slice(start, rest.boundary(low)));
          }
        }
        addTextLine(text.slice(start, rest.boundary(low)).trimEnd());
        textWidth = Math.max(textWidth, matchWidth);
        currentHeightPx += lineHeightPx;
        if (shouldHandleEllipsis(currentHeightPx)) {
          tryToAddEllipsisToLastLine();
          break;
        }
        let next = rest.boundary(low);
        while (next < text.length && WHITE_SPACE.test(text[next])) next++;
        rest = paragraph.lineAt(next);
        if (next < text.length) {
          const restWidth = widthIfFits(next, text.length, (w) => w <= maxWidth);
          if (restWidth !== null) {
            addTextLine(text.slice(next));
            currentHeightPx += lineHeightPx;
            textWidth = Math.max(textWidth, restWidth);
            break;
          }
        }
      }
    } else {
      addTextLine(line);
      currentHeightPx += lineHeightPx;
      textWidth = Math.max(textWidth, lineWidth);
      if (shouldHandleEllipsis(currentHeightPx) && i < max - 1) tryToAddEllipsisToLastLine();
    }
    if (lines.length > 0) lines[lines.length - 1].lastInParagraph = true;
    if (fixedHeight && currentHeightPx + lineHeightPx > maxHeightPx) break;
  }
  return { lines, textWidth };
}
