import { Arrow, Ellipse, Line, Rect } from 'react-konva';
import type {
  CircleShape as CircleRecord,
  GeometryShape as GeometryRecord,
  LineShape as LineRecord,
  PolygonShape as PolygonRecord,
  RectangleShape as RectangleRecord,
} from '../../model/shapes';
import { circleAttrs, geometryAttrs, lineAttrs, polygonAttrs, rectangleAttrs } from './geometry';

/** What the stage hands every renderer: the record completed with its kind's defaults. */
export interface ShapeRendererProps<S> {
  shapeProps: S;
  /** The label background, drawn by the rectangle and circle renderers, is never draggable. */
  isBackground: boolean;
}

export function LineShape({ shapeProps }: ShapeRendererProps<LineRecord>) {
  return <Arrow {...lineAttrs(shapeProps)} />;
}

export function GeometryShape({ shapeProps }: ShapeRendererProps<GeometryRecord>) {
  return <Line {...geometryAttrs(shapeProps)} />;
}

export function RectangleShape({ shapeProps, isBackground }: ShapeRendererProps<RectangleRecord>) {
  return <Rect {...rectangleAttrs(shapeProps, isBackground)} name={isBackground ? shapeProps.name : undefined} />;
}

export function CircleShape({ shapeProps, isBackground }: ShapeRendererProps<CircleRecord>) {
  return <Ellipse {...circleAttrs(shapeProps, isBackground)} name={isBackground ? shapeProps.name : undefined} />;
}

export function PolygonShape({ shapeProps }: ShapeRendererProps<PolygonRecord>) {
  return <Line {...polygonAttrs(shapeProps)} />;
}
