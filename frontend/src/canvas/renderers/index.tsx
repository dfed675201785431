import type { ComponentType } from 'react';
import { withShapeDefaults, type ShapeType } from '../../model/shapes';
import { CircleShape, GeometryShape, LineShape, PolygonShape, RectangleShape, type ShapeRendererProps } from './basicShapes';
import { ImageShape } from './ImageShape';
import { BarcodeShape, QrCodeShape } from './CodeShapes';
import { PathTextShape } from './PathTextShape';
import { TextShape } from './TextShape';

type Renderer = ComponentType<ShapeRendererProps<never>>;

/** The renderer of each kind. */
export const SHAPE_RENDERERS: Record<ShapeType, Renderer> = {
  line: LineShape,
  geometry: GeometryShape,
  rectangle: RectangleShape,
  circle: CircleShape,
  polygon: PolygonShape,
  image: ImageShape,
  text: TextShape,
  'path-text': PathTextShape,
  barcode: BarcodeShape,
  qrcode: QrCodeShape,
};

/** A fresh record of the kind's defaults overlaid with the shape, so older records draw with every field. */
export const withDefaults = withShapeDefaults;
