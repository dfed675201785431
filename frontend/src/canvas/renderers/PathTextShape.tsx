import type Konva from 'konva';
import type { KonvaEventObject } from 'konva/lib/Node';
import { Group, Line, Rect, TextPath } from 'react-konva';
import type { PathTextShape as PathTextRecord } from '../../model/shapes';
import { useDesignStore } from '../../store/designStore';
import type { ShapeRendererProps } from './basicShapes';
import { buildTextPath, pathTextAttrs, textPathBox } from './pathText';
import { useRecent } from './useRecent';
import { startTextEditing } from './textEditor';

/**
 * One line of text along a circle or a wave inside the box, with the path shown as a guide while the
 * shape is selected. A box smaller than the font draws no text, and so has nothing to press or edit.
 */
export function PathTextShape({ shapeProps, isBackground }: ShapeRendererProps<PathTextRecord>) {
  const selected = useDesignStore((s) => s.selectedShapes.includes(shapeProps.id));
  // Only the guide follows the zoom: an unselected path text stays as it is while the view zooms,
  // which lays its text out again.
  const zoom = useDesignStore((s) => (selected ? s.canvasScale : 1));
  // The path is made once per change of what it depends on, not at each selection or drag step, nor
  // when they come back to what they were before (an undo of a resize).
  const { width, height } = textPathBox(shapeProps) ?? { width: 0, height: 0 };
  const { pathStyle, pathStyleWaveCycles, pathOffset, horizontalAlign } = shapeProps;
  const textPath = useRecent(JSON.stringify([pathStyle, pathStyleWaveCycles, pathOffset, horizontalAlign, width, height]), () =>
    buildTextPath({ pathStyle, pathStyleWaveCycles, pathOffset, horizontalAlign }, width, height),
  );
  const { group, boxRect, path } = pathTextAttrs(shapeProps, zoom, isBackground, textPath);
  const edit = (e: KonvaEventObject<MouseEvent | TouchEvent>) => startTextEditing(e.target as Konva.TextPath, shapeProps);
  return (
    <Group {...group}>
      <Rect {...boxRect} />
      {path && selected && <Line {...path.guide} />}
      {path && <TextPath {...path.text} onDblClick={edit} onDblTap={edit} />}
    </Group>
  );
}
