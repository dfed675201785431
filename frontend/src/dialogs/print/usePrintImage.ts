// The print dialog's image, made again while the dialog is shown whenever what it shows changes: the
// shapes, the canvas size, the resolution, or a picture on the canvas that finished loading; none while
// a picture is still loading or decoding.

import Konva from 'konva';
import { useEffect, useRef, useState } from 'react';
import { shapesLayer } from '../../canvas/nodes';
import { useShapesDrawing } from '../../canvas/drawInSteps';
import { useBitmapsDecoding } from '../../canvas/renderers/useBitmap';
import { useDesignStore } from '../../store/designStore';
import { generatePrintImage, samePictures, shownPictures } from './printImage';

interface Made {
  image: string;
  /** What it was made from, compared by identity. */
  from: readonly unknown[];
}

/** The latest print image ("" when none could be made) and whether a newer one is on its way. */
export function usePrintImage(isOpen: boolean, dpi: number): { image: string; generating: boolean } {
  const shapes = useDesignStore((s) => s.shapes);
  const canvasSizePixels = useDesignStore((s) => s.canvasSizePixels);
  // While the canvas is still drawing a large design in steps, or a picture decodes, an image would lack it.
  const steps = useShapesDrawing((s) => s.pending > 0);
  const decoding = useBitmapsDecoding((s) => s.pending > 0);
  const drawing = steps || decoding;
  const [pictureLoads, setPictureLoads] = useState(0);
  const [made, setMade] = useState<Made>({ image: '', from: [] });
  const making = useRef(false);
  const pictures = useRef<unknown[]>([]);
  const inputs = [shapes, canvasSizePixels, dpi, pictureLoads];

  useEffect(() => {
    if (!isOpen || drawing) return;
    making.current = true;
    try {
      const image = generatePrintImage(dpi);
      pictures.current = shownPictures();
      setMade({ image, from: [shapes, canvasSizePixels, dpi, pictureLoads] });
    } finally {
      making.current = false;
    }
  }, [isOpen, drawing, shapes, canvasSizePixels, dpi, pictureLoads]);

  // The canvas redraws when a picture arrives; drawing the image draws the layer too, which is not one.
  useEffect(() => {
    const layer = isOpen ? shapesLayer(Konva.stages[0]) : undefined;
    if (!layer) return;
    const onDraw = () => {
      if (!making.current && !samePictures(pictures.current, shownPictures())) setPictureLoads((n) => n + 1);
    };
    layer.on('draw.printImage', onDraw);
    return () => {
      layer.off('draw.printImage', onDraw);
    };
  }, [isOpen]);

  const current = made.from.length === inputs.length && made.from.every((input, i) => input === inputs[i]);
  if (drawing) return { image: '', generating: isOpen };
  return { image: made.image, generating: isOpen && !current };
}
