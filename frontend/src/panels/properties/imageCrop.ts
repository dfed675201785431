// Cropping an image shape: turning the crop on and off, and the four edge handles. The edges are in
// the bitmap's own pixels; the shape keeps its scale (box px per bitmap px) along each axis, so the
// shown part of the bitmap never stretches, and it keeps its centre.

import { MIN_SHAPE_SIZE, type ImageShape } from '../../model/shapes';

export type CropFields = Pick<
  ImageShape,
  'width' | 'height' | 'originalWidth' | 'originalHeight' | 'cropLeft' | 'cropTop' | 'cropRight' | 'cropBottom'
>;

/** Crop on shows the part between the edges at the whole bitmap's scale; off shows the whole bitmap again. */
export function cropToggleFields(image: CropFields, on: boolean) {
  const shownWidth = image.cropRight - image.cropLeft;
  const shownHeight = image.cropBottom - image.cropTop;
  return on
    ? {
        hasCrop: true,
        width: (image.width * shownWidth) / image.originalWidth,
        height: (image.height * shownHeight) / image.originalHeight,
      }
    : {
        hasCrop: false,
        width: (image.width * image.originalWidth) / shownWidth,
        height: (image.height * image.originalHeight) / shownHeight,
      };
}

export type CropEdge = 'cropLeft' | 'cropTop' | 'cropRight' | 'cropBottom';

export interface CropHandle {
  edge: CropEdge;
  title: string;
  /** Across the preview (left, right) or down it (top, bottom). */
  axis: 'horizontal' | 'vertical';
}

export const CROP_HANDLES: readonly CropHandle[] = [
  { edge: 'cropLeft', title: 'Crop Left', axis: 'horizontal' },
  { edge: 'cropTop', title: 'Crop Top', axis: 'vertical' },
  { edge: 'cropRight', title: 'Crop Right', axis: 'horizontal' },
  { edge: 'cropBottom', title: 'Crop Bottom', axis: 'vertical' },
];

/** The handle's range in bitmap px: a leading edge stops one pixel short of the bitmap's far side. */
export function cropHandleRange(image: CropFields, edge: CropEdge): { min: number; max: number } {
  const extent = edge === 'cropLeft' || edge === 'cropRight' ? image.originalWidth : image.originalHeight;
  return { min: 0, max: edge === 'cropLeft' || edge === 'cropTop' ? extent - 1 : extent };
}

/**
 * The fields a handle moved to `v` writes: the edge, held at least one bitmap pixel from the opposite
 * edge, and the box's side in proportion. Null when the side would fall under the smallest shape size,
 * so the handle stays where it was.
 */
export function cropHandleFields(image: CropFields, edge: CropEdge, v: number) {
  const across = edge === 'cropLeft' || edge === 'cropRight';
  const [low, high, sizeField] = across
    ? (['cropLeft', 'cropRight', 'width'] as const)
    : (['cropTop', 'cropBottom', 'height'] as const);
  const leading = edge === low;
  const lowEdge = leading ? Math.min(v, image[high] - 1) : image[low];
  const highEdge = leading ? image[high] : Math.max(v, image[low] + 1);
  const size = ((highEdge - lowEdge) / (image[high] - image[low])) * image[sizeField];
  if (!Number.isFinite(size) || size < MIN_SHAPE_SIZE) return null;
  return { [edge]: leading ? lowEdge : highEdge, [sizeField]: size };
}

/** The crop rectangle as fractions of the bitmap, for placing it on the preview. */
export function cropFractions(image: CropFields) {
  return {
    left: image.cropLeft / image.originalWidth,
    top: image.cropTop / image.originalHeight,
    right: image.cropRight / image.originalWidth,
    bottom: image.cropBottom / image.originalHeight,
  };
}
