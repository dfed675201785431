// What the dialog works on of a decoded picture. A picture it can draw as it is stays as it is; of a
// larger one it draws copies once, right after the decode: one for the crop view (imageSteps.ts:
// viewCopySize), shown at the picture's own proportions, so that the view and every crop measured on
// it are as the picture's own would be; and, of a picture past a design's bound, one for processing
// (sourceCopySize), after which the decoded picture is let go. A photo of 48 megapixels decoded takes
// 190 MB; its copies for a label of 60 × 30 mm take 17 MB.

import type { PictureKind } from './chosenPicture';
import { sourceCopySize, viewCopySize, type Size } from './imageSteps';
import { canvasOf } from './processPicture';

export interface DialogPicture {
  /** What processing draws from: the decoded picture, or its copy. */
  source: CanvasImageSource;
  /** The size of `source`. */
  natural: Size;
  /** The object URL the crop view shows: of the file, or of the view's copy. */
  url: string;
  /** The picture's proportions (CSS `aspect-ratio`) where the crop view shows a copy. */
  ratio?: string;
}

/** `image` drawn at `size` onto a canvas, scaled with the canvas's finest smoothing. */
function drawnCopy(image: CanvasImageSource, size: Size): HTMLCanvasElement {
  const { canvas, context } = canvasOf(size, false);
  context.imageSmoothingQuality = 'high';
  context.drawImage(image, 0, 0, size.width, size.height);
  return canvas;
}

/** The canvas encoded: as a JPEG, seven times faster, where the picture has no transparent pixels. */
const encoded = (canvas: HTMLCanvasElement, opaque: boolean) =>
  new Promise<Blob>((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('the copy was not encoded'))), opaque ? 'image/jpeg' : 'image/png', 0.92),
  );

/**
 * The decoded picture `image` of `kind`, shown from `url` (the file's object URL), as the dialog works
 * on it for a label of `label` design px. The file's URL is released where a copy is shown instead. An
 * SVG is processed as it is, drawn at each bitmap's size.
 */
export async function dialogPicture(image: HTMLImageElement, url: string, label: Size, { vector, opaque }: PictureKind): Promise<DialogPicture> {
  const natural = { width: image.naturalWidth, height: image.naturalHeight };
  const view = viewCopySize(natural, vector);
  const copy = vector ? null : sourceCopySize(natural, label);
  const source = copy ? drawnCopy(image, copy) : image;
  const shown = view && drawnCopy(image, view);
  // Nothing draws the decoded picture any more: WebKit lets its pixels go.
  if (copy) image.removeAttribute('src');
  const picture = { source, natural: copy ?? natural, url };
  if (!shown) return picture;
  URL.revokeObjectURL(url);
  return { ...picture, url: URL.createObjectURL(await encoded(shown, opaque)), ratio: `${natural.width} / ${natural.height}` };
}
