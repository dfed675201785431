// The library's picture of a design: the label area of the canvas, shapes only, 200 px wide in the
// label's proportions, as a PNG data URL. A picture that cannot be made is no reason to refuse a save.

import { labelImageDataUrl } from '../../canvas/labelImage';
import { useDesignStore } from '../../store/designStore';

export const THUMBNAIL_WIDTH = 200;

/** The thumbnail of the design as the canvas shows it now, or "" (with a console line) when it cannot be drawn. */
export function designThumbnail(): string {
  try {
    const width = Math.max(1, useDesignStore.getState().canvasSizePixels.width);
    // A picture of the design as drawn, not a print: barcodes stretched over their boxes.
    return labelImageDataUrl({ pixelRatio: THUMBNAIL_WIDTH / width, wholePixelBarcodes: false });
  } catch (error) {
    console.error('Error generating thumbnail:', error);
    return '';
  }
}
