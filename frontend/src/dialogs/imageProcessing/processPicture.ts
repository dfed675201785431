// Turns a decoded picture into the dialog's one-colour bitmap: the crop and the scaling are one draw into
// the working bitmap on a canvas, then the pixel steps of imageSteps.ts run on its bytes, which are
// encoded as PNG as they stand (bitmapPng.ts).

import { bitmapPngDataUrl } from './bitmapPng';
import {
  applyThreshold,
  smoothEdges,
  sourceCut,
  trimWhitespace,
  workingBitmapSize,
  type Bitmap,
  type Rect,
  type Size,
} from './imageSteps';
import type { ImageProcessorSettings } from './imageSettings';

export interface PictureInput {
  source: CanvasImageSource;
  natural: Size;
  /** The completed crop in displayed pixels, with the size it was measured against; null for the whole picture. */
  crop: { rect: Rect; displayed: Size } | null;
  /** The label in design px. */
  label: Size;
  settings: ImageProcessorSettings;
}

export interface ProcessedBitmap extends Size {
  /** PNG data URL. */
  dataUrl: string;
}

/** A canvas of `size`; one whose pixels are read back asks for a surface made for that. */
export function canvasOf({ width, height }: Size, willReadFrequently = true): { canvas: HTMLCanvasElement; context: CanvasRenderingContext2D } {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d', { willReadFrequently });
  if (!context) throw new Error('no 2d canvas context');
  return { canvas, context };
}

/**
 * The processed bitmap, or null when the crop is less than one source pixel either way (the caller
 * keeps what it showed). A crop that cannot be drawn is logged and the whole picture used instead.
 */
export function processPicture({ source, natural, crop, label, settings }: PictureInput): ProcessedBitmap | null {
  const cut = crop ? sourceCut(crop.rect, natural, crop.displayed) : null;
  if (crop && !cut) return null;

  const draw = (from: Rect, input: Size) => {
    const size = workingBitmapSize(input, label);
    const target = canvasOf(size);
    target.context.clearRect(0, 0, size.width, size.height);
    target.context.drawImage(source, from.x, from.y, from.width, from.height, 0, 0, size.width, size.height);
    return { ...target, size };
  };
  const whole = { x: 0, y: 0, ...natural };
  let working;
  try {
    working = cut ? draw(cut.rect, cut.size) : draw(whole, natural);
  } catch (error) {
    if (!cut) throw error;
    console.error('Error creating cropped image:', error);
    working = draw(whole, natural);
  }

  const { width, height } = working.size;
  let bitmap: Bitmap = { data: working.context.getImageData(0, 0, width, height).data, width, height };
  applyThreshold(bitmap, settings.threshold, settings.invertColor);
  if (settings.smoothEdges) smoothEdges(bitmap, settings.threshold);
  if (settings.removeWhitespace) bitmap = trimWhitespace(bitmap);

  return { width: bitmap.width, height: bitmap.height, dataUrl: bitmapPngDataUrl(bitmap) };
}
