// The print image: the label rectangle of the canvas at the printer's resolution, visible shapes only,
// on opaque white, as a PNG data URL. Made in one synchronous step through the shared label-area image.

import Konva from 'konva';
import { shapesLayer } from '../../canvas/nodes';
import { labelImageDataUrl } from '../../canvas/labelImage';

const PNG_DATA_URL = 'data:image/png;base64,';

/** The image at `dpi`, or "" (with a console line) when there is no canvas or no surface large enough. */
export function generatePrintImage(dpi: number): string {
  try {
    const url = labelImageDataUrl({ pixelRatio: dpi / 96, opaqueWhite: true });
    // A canvas the browser could not allocate encodes as "data:,".
    if (!url.startsWith(PNG_DATA_URL) || url.length === PNG_DATA_URL.length) {
      throw new Error(`the ${dpi} dpi image could not be drawn`);
    }
    return url;
  } catch (error) {
    console.error('Failed to generate preview:', error);
    return '';
  }
}

/**
 * The bitmaps the canvas's picture nodes show now (barcodes, QR codes, images). A code's picture loads
 * a moment after its shape changes, so an image made in between lacks it; when these differ from the
 * ones an image was made with, it is made again.
 */
export function shownPictures(): unknown[] {
  const layer = shapesLayer(Konva.stages[0]);
  if (!layer) return [];
  return layer.find<Konva.Image>('Image').map((node) => node.image());
}

export function samePictures(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((picture, i) => picture === b[i]);
}
