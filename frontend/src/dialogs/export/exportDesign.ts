// One export: the label drawn at the chosen resolution (PNG, or a one-page PDF around it) or the JSON
// design file, written where the user says through the save dialog. The drawing is taken before the
// dialog is shown, so the canvas is never seen in its borrowed state.

import { save, writeFile } from '../../bridge';
import { LabelImageError, renderLabelImage } from '../../canvas/labelImage';
import { bitmapsDecoded } from '../../canvas/renderers/useBitmap';
import { buildDesignFile, designFileText, type DesignFileLabel } from '../../model/designFile';
import { designContentRefusal, designFileSizeRefusal, designRefusal } from '../../model/designFileBounds';
import { designGlobal, getLabelSize, getLabelType } from '../../model/labelSettings';
import { useDesignStore } from '../../store/designStore';
import { FILE_FILTERS, exportFileName, pdfPage, pixelRatioFor, type ExportSettings } from './exportFile';

/** The label's facts for the design file, from the window globals. */
export function designFileLabelFromGlobals(): DesignFileLabel {
  const { width, height } = getLabelSize('mm');
  const margin = Number(designGlobal('labelMargin'));
  const templateId = designGlobal('templateId');
  const designKey = designGlobal('designKey');
  const labelName = designGlobal('labelName');
  return {
    designKey: typeof designKey === 'string' ? designKey : '',
    name: typeof labelName === 'string' ? labelName : '',
    templateId: typeof templateId === 'number' && Number.isFinite(templateId) ? templateId : 0,
    labelWidth: width,
    labelHeight: height,
    labelType: getLabelType() === 'circle' ? 'circle' : 'rectangle',
    margin: Number.isFinite(margin) ? margin : 0,
  };
}

/** The label as PNG bytes, shapes alone or on the white sheet. */
async function labelPng({ dpi, includeBackground }: ExportSettings): Promise<Uint8Array> {
  await bitmapsDecoded();
  let canvas: HTMLCanvasElement;
  try {
    canvas = renderLabelImage({ pixelRatio: pixelRatioFor(dpi), includeBackground, backgroundStrokeWidth: 0 });
  } catch (error) {
    if (error instanceof LabelImageError && error.missing === 'stage') throw new Error('Konva.Stage is not found!');
    if (error instanceof LabelImageError && error.missing === 'layer') throw new Error('Konva.Layer is not found!');
    throw error;
  }
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!blob) throw new Error('The label image could not be encoded as PNG');
  return new Uint8Array(await blob.arrayBuffer());
}

/** One page of the label's size in points, the image filling it. */
export async function labelPdf(png: Uint8Array, labelInches: { width: number; height: number }): Promise<Uint8Array> {
  // Loaded on the first PDF export only: the library is large and nothing else needs it.
  const { jsPDF } = await import('jspdf');
  const page = pdfPage(labelInches);
  const pdf = new jsPDF({ unit: 'pt', orientation: page.orientation, format: [page.width, page.height], compress: true });
  pdf.addImage(png, 'PNG', 0, 0, page.width, page.height);
  return new Uint8Array(pdf.output('arraybuffer'));
}

/** An export that would write a file its own import refuses; the message says which bound it passes. */
export class ExportRefusal extends Error {}

/**
 * The design file's bytes, or an `ExportRefusal` when the import would refuse them. The design is
 * weighed before its text is made, which costs by its nesting (see designFileBounds).
 */
export function designFileBytes(now: Date): Uint8Array {
  const { shapes, canvasSizePixels } = useDesignStore.getState();
  const file = buildDesignFile({ shapes, canvasSizePixels }, designFileLabelFromGlobals(), now);
  const weighed = designRefusal(shapes) ?? designContentRefusal(file);
  if (weighed) throw new ExportRefusal(weighed);
  const bytes = new TextEncoder().encode(designFileText(file));
  const tooLarge = designFileSizeRefusal(bytes.length);
  if (tooLarge) throw new ExportRefusal(tooLarge);
  return bytes;
}

/**
 * Runs one export with the given choices. Resolves true once the file is written, false when the
 * user cancelled the save dialog; rejects with the failure otherwise (nothing is written then), an
 * `ExportRefusal` before the save dialog for a design file that its import would refuse.
 */
export async function exportDesign(settings: ExportSettings, now: Date = new Date()): Promise<boolean> {
  let bytes: Uint8Array;
  if (settings.format === 'json') {
    bytes = designFileBytes(now);
  } else {
    const png = await labelPng(settings);
    bytes = settings.format === 'png' ? png : await labelPdf(png, getLabelSize('in'));
  }
  const path = await save({
    defaultPath: exportFileName(designGlobal('labelName'), settings, now),
    filters: [FILE_FILTERS[settings.format]],
  });
  if (!path) return false;
  await writeFile(path, bytes);
  return true;
}
