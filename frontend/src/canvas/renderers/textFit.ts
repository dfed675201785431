// Text shapes: the shown text, font style and decoration, the Text node's attributes, and the box a
// text needs (its fitting). Layout itself is the text node's (textBlock.ts); the measuring is handed a
// layout function so that the arithmetic around it is testable without a canvas.

import { MIN_SHAPE_SIZE, type FontFields, type TextShape } from '../../model/shapes';
import { boxedAttrs, drawnBox, outlinedAttrs } from './geometry';
import { TextBlock } from './textBlock';

/**
 * The text as drawn: "capitalize" splits at single blanks only, so a word after a line break keeps its
 * case. The record keeps the text as typed.
 */
export function applyTextTransform(text: unknown, transform: unknown): string {
  const value = String(text ?? '');
  switch (transform) {
    case 'uppercase':
      return value.toUpperCase();
    case 'lowercase':
      return value.toLowerCase();
    case 'capitalize':
      return value
        .split(' ')
        .map((piece) => piece.charAt(0).toUpperCase() + piece.slice(1).toLowerCase())
        .join(' ');
    default:
      return value;
  }
}

/** "bold ", then "italic ", each with its trailing blank; the canvas font is this, the size and the family. */
export function fontStyle(shape: Pick<FontFields, 'bold' | 'italic'>): string {
  return `${shape.bold ? 'bold ' : ''}${shape.italic ? 'italic ' : ''}`;
}

export function textDecoration(shape: Pick<FontFields, 'underline' | 'strikethrough'>): string {
  return `${shape.underline ? 'underline ' : ''}${shape.strikethrough ? 'line-through ' : ''}`;
}

/** Font, spacing and layout attributes of a text shape's node and of its measuring twin. */
function layoutAttrs(text: unknown, shape: TextShape) {
  return {
    text: applyTextTransform(text, shape.textTransform),
    fontSize: shape.fontSize,
    fontFamily: shape.fontFamily,
    fontStyle: fontStyle(shape),
    textDecoration: textDecoration(shape),
    letterSpacing: shape.letterSpacing,
    lineHeight: shape.lineHeight,
    align: shape.horizontalAlign,
    // Konva lays any other value (also "center" from stored designs) out at the top.
    verticalAlign: shape.verticalAlign,
    wrap: shape.wrap,
    ellipsis: false,
  };
}

/** The Text node: glyphs laid out in the drawn box, which the outline of the glyphs does not enlarge. */
export function textAttrs(shape: TextShape, isBackground = false) {
  const draggable = !shape.locked && !isBackground;
  return { ...layoutAttrs(shape.text, shape), ...outlinedAttrs(shape, draggable), ...boxedAttrs(shape, drawnBox(shape), draggable) };
}

export interface Size {
  width: number;
  height: number;
}

/** Lays a text out and answers its size (stroke, shadow and transform left out). */
export type TextLayout = (attrs: ReturnType<typeof layoutAttrs> & { width?: number }) => Size;

/** The text node's layout, on a detached node: the lines the canvas draws. */
export const textBlockLayout: TextLayout = (attrs) => {
  const node = new TextBlock(attrs);
  const size = { width: node.width(), height: node.height() };
  node.destroy();
  return size;
};

/**
 * The box a text needs: its laid-out size, at least the minimum, plus the outline. A wrapped text is
 * laid out in its own width and so keeps it.
 */
export function measureTextBox(text: unknown, shape: TextShape, layout: TextLayout = textBlockLayout): Size {
  const attrs = layoutAttrs(text, shape);
  const fixedWidth = shape.wrap !== 'none' ? { width: Math.max(MIN_SHAPE_SIZE, shape.width - shape.strokeWidth) } : {};
  const laidOut = layout({ ...attrs, ...fixedWidth });
  return {
    width: Math.max(MIN_SHAPE_SIZE, laidOut.width) + shape.strokeWidth,
    height: Math.max(MIN_SHAPE_SIZE, laidOut.height) + shape.strokeWidth,
  };
}

type Box = Pick<TextShape, 'x' | 'y' | 'width' | 'height'>;

/** A new size for a box whose top-left corner stays where it was (`x`, `y` are the centre). */
export function resizeKeepingTopLeft(box: Box, size: Size): Box {
  return {
    x: box.x - box.width / 2 + size.width / 2,
    y: box.y - box.height / 2 + size.height / 2,
    width: size.width,
    height: size.height,
  };
}

/** Fitting a text's box changes it only when the needed size differs by more than this. */
const FIT_TOLERANCE = 0.5;

/** The box a text shape should be fitted to, or null when its box already fits. */
export function fittedTextBox(shape: TextShape, layout: TextLayout = textBlockLayout): Box | null {
  const size = measureTextBox(shape.text, shape, layout);
  const fits = Math.abs(size.width - shape.width) <= FIT_TOLERANCE && Math.abs(size.height - shape.height) <= FIT_TOLERANCE;
  return fits ? null : resizeKeepingTopLeft(shape, size);
}
