import { Rect } from 'react-konva';
import type { Shape } from '../../model/shapes';
import type { ShapeRendererProps } from './basicShapes';
import { drawnBox, HIT_STROKE_WIDTH } from './geometry';

/**
 * Stand-in for the kinds whose own renderer is not in the editor yet (texts, path texts, barcodes,
 * QR codes): a neutral box of the shape's size, so that the shape can still be picked, moved and resized.
 */
export function PendingShape({ shapeProps: shape }: ShapeRendererProps<Shape>) {
  // Drawn like an outlined kind, so that box and outline together are exactly the stored size.
  const box = drawnBox({ width: shape.width, height: shape.height, strokeWidth: 1 });
  return (
    <Rect
      id={shape.id}
      x={shape.x}
      y={shape.y}
      width={box.width}
      height={box.height}
      offsetX={box.width / 2}
      offsetY={box.height / 2}
      rotation={shape.rotation}
      opacity={shape.opacity}
      fill="rgba(148, 163, 184, 0.15)"
      stroke="#94a3b8"
      strokeWidth={1}
      dash={[4, 4]}
      hitStrokeWidth={HIT_STROKE_WIDTH}
      draggable={!shape.locked}
    />
  );
}
