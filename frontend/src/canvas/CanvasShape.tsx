// One shape's node on the canvas, drawn by the renderer of its kind. It follows its own record, not
// the whole design: the store changes records in place and counts each change per record, so a drag
// step or an edit renders again only the shapes it changed.

import { memo, type ComponentType } from 'react';
import { isShapeType, type Shape } from '../model/shapes';
import { useDesignStore } from '../store/designStore';
import { SHAPE_RENDERERS, withDefaults } from './renderers';
import type { ShapeRendererProps } from './renderers/basicShapes';

/** Renders the calling view again whenever the store changes this record in place; answers the record. */
export function useRecord<S extends Shape>(shape: S): S {
  useDesignStore((s) => s.revisionOf(shape));
  return shape;
}

/** A shape of no known kind draws nothing. */
export const CanvasShape = memo(function CanvasShape({ shape }: { shape: Shape }) {
  useRecord(shape);
  if (!isShapeType(shape.type)) return null;
  const Renderer = SHAPE_RENDERERS[shape.type] as ComponentType<ShapeRendererProps<Shape>>;
  return <Renderer shapeProps={withDefaults(shape)} isBackground={false} />;
});
