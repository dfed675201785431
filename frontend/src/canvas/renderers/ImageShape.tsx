import Konva from 'konva';
import { useEffect, useMemo, useRef } from 'react';
import { Group, Image, Rect } from 'react-konva';
import { usableImageSource, type ImageShape as ImageRecord } from '../../model/shapes';
import type { ShapeRendererProps } from './basicShapes';
import { imageAttrs, imageTint, placeholderImage, tintPixelRatio } from './geometry';
import { useBitmap } from './useBitmap';

/** The shape's source, or its placeholder once the source has failed to load. */
function useShapeBitmap(shape: ImageRecord): HTMLImageElement | undefined {
  const { width, height, stroke } = shape;
  const placeholder = useMemo(() => placeholderImage({ width, height, stroke }), [width, height, stroke]);
  return useBitmap(usableImageSource(shape), placeholder);
}

export function ImageShape({ shapeProps: shape }: ShapeRendererProps<ImageRecord>) {
  const bitmap = useShapeBitmap(shape);
  const bitmapRef = useRef<Konva.Image>(null);
  const attrs = imageAttrs(shape);
  const { stroke, width, height, hasCrop, cropLeft, cropTop, cropRight, cropBottom, horizontalFlip, verticalFlip } = shape;

  // The stroke colour is the ink: every opaque pixel turns white (Brighten 1), then exactly that colour.
  // Filters work on a cached bitmap kept at the source's resolution, not at every redraw.
  useEffect(() => {
    const node = bitmapRef.current;
    if (!node) return;
    const tint = bitmap ? imageTint(stroke) : null;
    node.clearCache();
    node.filters([]);
    if (bitmap && tint) {
      try {
        node.cache({ pixelRatio: tintPixelRatio(bitmap.naturalWidth, bitmap.naturalHeight, width, height) });
        node.filters([Konva.Filters.Brighten, Konva.Filters.RGB]);
        node.brightness(1);
        node.red(tint.red);
        node.green(tint.green);
        node.blue(tint.blue);
      } catch (error) {
        // a bitmap the canvas may not read back is drawn with its own colours
        node.clearCache();
        node.filters([]);
        console.warn('Image tint failed:', error);
      }
    }
    node.getLayer()?.batchDraw();
  }, [bitmap, stroke, width, height, hasCrop, cropLeft, cropTop, cropRight, cropBottom, horizontalFlip, verticalFlip]);

  return (
    <Group {...attrs.group}>
      <Rect {...attrs.backdrop} />
      <Image ref={bitmapRef} image={bitmap} {...attrs.bitmap} />
    </Group>
  );
}
