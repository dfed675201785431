import { useMemo } from 'react';
import { Image } from 'react-konva';
import type { BarcodeShape as BarcodeRecord, QrCodeShape as QrCodeRecord } from '../../model/shapes';
import type { ShapeRendererProps } from './basicShapes';
import { barcodePicture, codeImageAttrs, qrPicture } from './codePictures';
import { placeholderImage } from './geometry';
import { useBitmap } from './useBitmap';
import { KEPT, useRecent } from './useRecent';

type CodeRecord = BarcodeRecord | QrCodeRecord;

/**
 * The picture of a code shape, made again only when a field it depends on changes (a drag changes
 * none of them), and not when they come back to what they were before (an undo or redo of a resize
 * of many codes made and decoded every picture again); a picture that will not load shows the
 * placeholder.
 */
function useCodeBitmap<S extends CodeRecord>(shape: S, picture: (shape: S) => string, fields: readonly (keyof S)[]) {
  // The key holds every field the picture reads, so a new record of the same fields (each drag
  // step makes one) keeps the picture.
  const source = useRecent(JSON.stringify(fields.map((field) => shape[field])), () => picture(shape));
  const { width, height, stroke } = shape;
  const placeholder = useMemo(() => placeholderImage({ width, height, stroke }), [width, height, stroke]);
  return useBitmap(source, placeholder, KEPT - 1);
}

const BARCODE_FIELDS = [
  'text', 'format', 'flat', 'displayValue', 'textMargin', 'textAlign', 'fontSize', 'fontFamily', 'bold', 'italic',
  'fill', 'stroke', 'width', 'height',
] as const satisfies readonly (keyof BarcodeRecord)[];
const QR_FIELDS = ['text', 'level', 'fill', 'stroke', 'width', 'height'] as const satisfies readonly (keyof QrCodeRecord)[];

/** A barcode drawn by JsBarcode, stretched over the box. */
export function BarcodeShape({ shapeProps, isBackground }: ShapeRendererProps<BarcodeRecord>) {
  const bitmap = useCodeBitmap(shapeProps, barcodePicture, BARCODE_FIELDS);
  return <Image {...codeImageAttrs(shapeProps, isBackground)} image={bitmap} />;
}

/** A QR code drawn by qrcode-svg, stretched over the box without a quiet zone. */
export function QrCodeShape({ shapeProps, isBackground }: ShapeRendererProps<QrCodeRecord>) {
  const bitmap = useCodeBitmap(shapeProps, qrPicture, QR_FIELDS);
  return <Image {...codeImageAttrs(shapeProps, isBackground)} image={bitmap} />;
}
