// The label-area image: the label rectangle of the canvas stage drawn at a pixel ratio with the shapes
// alone, for the save thumbnail, the print image and the image exports. The stage is borrowed and put
// back within one synchronous step, so the screen never shows the borrowed state.

import Konva from 'konva';
import type { BarcodeShape, Shape } from '../model/shapes';
import { useDesignStore } from '../store/designStore';
import { BACKGROUND_ID } from './decorations';
import { drawAllShapesNow } from './drawInSteps';
import { findShapeNode, shapesLayer } from './nodes';
import { withDefaults } from './renderers';
import { visibleBitmapPart, wholePixelBarcode } from './renderers/codePictures';
import { EDITOR_ONLY_NAME } from './renderers/pathText';

export interface LabelImageOptions {
  /** Image pixels per design pixel: dpi / 96 for prints and exports, 200 / label width for the thumbnail. */
  pixelRatio: number;
  /** Keep the white label sheet under the shapes (the export's background choice); default: shapes only. */
  includeBackground?: boolean;
  /** Outline width of the sheet while the image is drawn (default 0: its fill alone); the canvas's own comes back after. */
  backgroundStrokeWidth?: number;
  /** Paint the whole image opaque white under the drawing (the print image); default: transparent where nothing is drawn. */
  opaqueWhite?: boolean;
  /**
   * Draw barcodes with a whole number of image pixels per module (default on), so that a printer of
   * this resolution keeps their bars in proportion; a symbol may come out up to a pixel per module
   * narrower, centred in its box. Off: stretched over the box as on the canvas.
   */
  wholePixelBarcodes?: boolean;
}

/** The page has no canvas stage, or the stage no layer; callers word this their own way. */
export class LabelImageError extends Error {
  constructor(readonly missing: 'stage' | 'layer' | 'surface') {
    super(`label image: no ${missing}`);
    this.name = 'LabelImageError';
  }
}

/** The canvas stage (the page's only one) and the layer of its shapes, with every shape of the design drawn. */
function labelStage(): { stage: Konva.Stage; layer: Konva.Layer } {
  drawAllShapesNow();
  const stage = Konva.stages[0];
  if (!stage) throw new LabelImageError('stage');
  const layer = shapesLayer(stage);
  if (!layer) throw new LabelImageError('layer');
  return { stage, layer };
}

/** Quarter turns keep a bitmap's pixels on the image's pixel grid. */
function quarterTurn(rotation: number): boolean {
  const rest = ((rotation % 90) + 90) % 90;
  return rest < 1e-6 || 90 - rest < 1e-6;
}

/**
 * Gives each barcode node (turned by a quarter turn or none) its whole-pixel drawing, one image pixel
 * per bitmap pixel from a pixel corner and centred on the box; notes in `undo` how to put each back.
 * Only the part of each bitmap inside the image is drawn, each in turn on one bitmap of at most the
 * image's size, so that a barcode far larger than the label costs what it shows.
 */
function placeWholePixelBarcodes(layer: Konva.Layer, shapes: readonly Shape[], pixelRatio: number, image: { width: number; height: number }, undo: (() => void)[]) {
  let scratch: HTMLCanvasElement | null = null;
  for (const shape of shapes) {
    if (shape.type !== 'barcode') continue;
    const node = findShapeNode(layer, shape.id);
    if (!(node instanceof Konva.Image) || !quarterTurn(node.rotation())) continue;
    const drawing = wholePixelBarcode(withDefaults(shape) as BarcodeShape, pixelRatio);
    if (!drawing) continue;
    const kept = {
      image: node.image(),
      sceneFunc: node.getAttr('sceneFunc'),
      x: node.x(),
      y: node.y(),
      width: node.width(),
      height: node.height(),
      offsetX: node.offsetX(),
      offsetY: node.offsetY(),
    };
    const quarters = Math.round(node.rotation() / 90);
    const [boundsWidth, boundsHeight] = quarters % 2 !== 0 ? [drawing.height, drawing.width] : [drawing.width, drawing.height];
    const left = Math.round(node.x() * pixelRatio - boundsWidth / 2);
    const top = Math.round(node.y() * pixelRatio - boundsHeight / 2);
    const width = drawing.width / pixelRatio;
    const height = drawing.height / pixelRatio;
    const part = visibleBitmapPart(drawing, quarters, left, top, image);
    node.setAttrs({
      // One bitmap pixel on one image pixel: no smoothing, which a turned transform would otherwise bring.
      sceneFunc: (context: Konva.Context) => {
        if (part.width === 0) return;
        scratch ??= document.createElement('canvas');
        if (scratch.width < part.width || scratch.height < part.height) {
          scratch.width = Math.max(scratch.width, part.width);
          scratch.height = Math.max(scratch.height, part.height);
        }
        const onScratch = scratch.getContext('2d');
        if (!onScratch) return;
        onScratch.clearRect(0, 0, part.width, part.height);
        drawing.drawPart(onScratch, part.x, part.y);
        context.setAttr('imageSmoothingEnabled', false);
        context.drawImage(scratch, 0, 0, part.width, part.height, part.x / pixelRatio, part.y / pixelRatio, part.width / pixelRatio, part.height / pixelRatio);
      },
      width,
      height,
      offsetX: width / 2,
      offsetY: height / 2,
      x: (left + boundsWidth / 2) / pixelRatio,
      y: (top + boundsHeight / 2) / pixelRatio,
    });
    undo.push(() => node.setAttrs(kept));
  }
}

/** Runs `draw` with only what the image shows visible, at scale 1 from the label's corner; then puts everything back. */
function withImageView<T>(stage: Konva.Stage, layer: Konva.Layer, options: LabelImageOptions, draw: () => T): T {
  const { shapes, canvasSizePixels } = useDesignStore.getState();
  const shapeIds = new Set(shapes.map((shape) => shape.id));
  shapeIds.delete(BACKGROUND_ID);
  const background = layer.findOne<Konva.Shape>(`#${BACKGROUND_ID}`);
  // Layer children that are no shape (background, ruler, grid, guides, transformer, marks), and the
  // editor's aids inside shapes (a selected path text's guide).
  const hidden = [
    ...layer.getChildren((node) => !shapeIds.has(node.id()) && !(options.includeBackground && node === background)),
    ...layer.find(`.${EDITOR_ONLY_NAME}`),
  ];
  const saved = {
    scale: stage.scale(),
    position: stage.position(),
    visibility: hidden.map((node) => node.visible()),
    backgroundStroke: background?.strokeWidth(),
  };
  const putBack: (() => void)[] = [];
  try {
    // A transformer measures all of its nodes again each time one of them moves on the page, and the
    // stage's own move moves every one: with 2,000 selected, the image took minutes. Its nodes are
    // let go for the image and taken back once after it.
    for (const transformer of stage.find<Konva.Transformer>('Transformer')) {
      const nodes = transformer.nodes();
      if (nodes.length === 0) continue;
      transformer.nodes([]);
      putBack.push(() => transformer.nodes(nodes));
    }
    stage.scale({ x: 1, y: 1 });
    stage.position({ x: 0, y: 0 });
    for (const node of hidden) node.visible(false);
    background?.strokeWidth(options.backgroundStrokeWidth ?? 0);
    if (options.wholePixelBarcodes ?? true) {
      const image = {
        width: Math.ceil(Math.max(1, canvasSizePixels.width) * options.pixelRatio),
        height: Math.ceil(Math.max(1, canvasSizePixels.height) * options.pixelRatio),
      };
      placeWholePixelBarcodes(layer, shapes, options.pixelRatio, image, putBack);
    }
    return draw();
  } finally {
    stage.scale(saved.scale ?? { x: 1, y: 1 });
    stage.position(saved.position);
    hidden.forEach((node, i) => node.visible(saved.visibility[i]));
    if (background && saved.backgroundStroke !== undefined) background.strokeWidth(saved.backgroundStroke);
    // Backwards: the barcode nodes are as they were before the transformers take them again.
    putBack.reverse().forEach((step) => step());
  }
}

/**
 * Draws the label rectangle (0, 0, `canvasSizePixels`, at least 1 × 1) at the pixel ratio; the image
 * is that size times the ratio, fractions dropped. Throws `LabelImageError` when there is nothing to
 * draw from.
 */
export function renderLabelImage(options: LabelImageOptions): HTMLCanvasElement {
  const { stage, layer } = labelStage();
  const { width, height } = useDesignStore.getState().canvasSizePixels;
  const area = { x: 0, y: 0, width: Math.max(1, width), height: Math.max(1, height), pixelRatio: options.pixelRatio };
  // The layer itself: the stage would copy the layer's bitmap onto a bitmap of the unrounded size,
  // which smears every pixel by a fraction (a printed bar by half a dot).
  const drawn = withImageView(stage, layer, options, () => layer.toCanvas(area));
  if (!options.opaqueWhite) return drawn;

  const white = document.createElement('canvas');
  white.width = drawn.width;
  white.height = drawn.height;
  const context = white.getContext('2d');
  if (!context) throw new LabelImageError('surface');
  context.fillStyle = '#FFFFFF';
  context.fillRect(0, 0, white.width, white.height);
  context.drawImage(drawn, 0, 0);
  return white;
}

/** The label-area image as a PNG data URL. */
export function labelImageDataUrl(options: LabelImageOptions): string {
  return renderLabelImage(options).toDataURL('image/png');
}
