// The node of a text shape: Konva.Text laid out by our line breaker, which makes Konva's own lines at a
// cost linear in the text. Konva draws it; the canvas, the label images (prints, exports, thumbnails)
// and the box fitting all lay text out through this one node, so they break every line alike.

import Konva from 'konva';
import type { Text } from 'react-konva';
import { layOutText, type MeasureText } from './lineBreaker';

let measuring: CanvasRenderingContext2D | null = null;

/**
 * Widths in the node's font, as Konva's own layout measures them: on a detached canvas of the same
 * defaults. A font the canvas refuses leaves Konva measuring in the font its canvas had before, which
 * only its own canvas knows: such a node measures there.
 */
function measureIn(node: Konva.Text): MeasureText {
  measuring ??= Konva.Util.createCanvasElement().getContext('2d') as CanvasRenderingContext2D;
  const context = measuring;
  context.font = '1px refused';
  const refused = context.font;
  context.font = node._getContextFont();
  if (context.font === refused) return (text) => node.measureSize(text).width;
  // A text of few characters, such as one long word, asks for the same widths on every line.
  const widths = new Map<string, number>();
  return (text) => {
    let width = widths.get(text);
    if (width === undefined) widths.set(text, (width = context.measureText(text).width));
    return width;
  };
}

export class TextBlock extends Konva.Text {
  _setTextData() {
    const laidOut = layOutText(
      {
        text: this.text(),
        width: this.attrs.width,
        height: this.attrs.height,
        padding: this.padding(),
        fontSize: this.fontSize(),
        lineHeight: this.lineHeight(),
        letterSpacing: this.letterSpacing(),
        wrap: this.wrap(),
        ellipsis: this.ellipsis(),
        align: this.align(),
      },
      measureIn(this),
    );
    this.textArr = laidOut.lines;
    this.textWidth = laidOut.textWidth;
    this.textHeight = +this.fontSize();
  }
}

// react-konva makes a node of the class that Konva holds under the element's name. The class keeps
// Konva.Text's name ("Text"), so that look-ups by class name find it as before.
(Konva as unknown as Record<string, unknown>).TextBlock = TextBlock;

/** The react-konva element of a TextBlock. */
export const TextBlockNode = 'TextBlock' as unknown as typeof Text;
