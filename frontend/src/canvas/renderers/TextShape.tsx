import type Konva from 'konva';
import type { KonvaEventObject } from 'konva/lib/Node';
import type { TextShape as TextRecord } from '../../model/shapes';
import type { ShapeRendererProps } from './basicShapes';
import { TextBlockNode } from './textBlock';
import { startTextEditing } from './textEditor';
import { textAttrs } from './textFit';

/** A block of text in its box; a double click or double tap edits it in place. */
export function TextShape({ shapeProps, isBackground }: ShapeRendererProps<TextRecord>) {
  const edit = (e: KonvaEventObject<MouseEvent | TouchEvent>) => startTextEditing(e.target as Konva.Text, shapeProps);
  return <TextBlockNode {...textAttrs(shapeProps, isBackground)} onDblClick={edit} onDblTap={edit} />;
}
