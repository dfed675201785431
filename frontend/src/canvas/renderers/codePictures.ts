// Barcode and QR code pictures: the module geometry fitted to a shape's box, and the SVG data URLs the
// canvas stretches over the box. No canvas nodes here; what a symbology can encode is model/barcodeEncoding.

import JsBarcode from 'jsbarcode';
import QRCode from 'qrcode-svg';
import { barcodeModules } from '../../model/barcodeEncoding';
import type { BarcodeShape, QrCodeShape } from '../../model/shapes';
import { boxedAttrs, placeholderImage, svgDataUrl } from './geometry';

const SVG_NS = 'http://www.w3.org/2000/svg';

/** Room left of a guarded EAN-13's bars for its first digit, in px of the box. */
const EAN13_FIRST_DIGIT_ROOM = 15;
const MIN_MODULE_WIDTH = 0.5;
const MIN_BAR_HEIGHT = 1;
/** JsBarcode's margin on every side; no quiet zone of its own. */
const BARCODE_MARGIN = 0.1;

export interface BarcodeGeometry {
  /** Modules across the symbol, at least 1. */
  modules: number;
  /** Width of the narrowest bar in px, never below half a pixel. */
  moduleWidth: number;
  /** Height of the bars in px: the box less the value line, at least 1. */
  barHeight: number;
}

type BarcodeFields = Pick<
  BarcodeShape,
  'text' | 'format' | 'flat' | 'displayValue' | 'textMargin' | 'fontSize' | 'width' | 'height'
>;

/** How the symbol fills the box, or null when the value cannot be encoded. */
export function barcodeGeometry(shape: BarcodeFields): BarcodeGeometry | null {
  const pattern = barcodeModules(shape.text, shape.format);
  if (pattern === null) return null;
  const modules = Math.max(1, pattern.length);
  const guardedEan13 = shape.format === 'EAN13' && !shape.flat;
  const usable = guardedEan13 ? shape.width - EAN13_FIRST_DIGIT_ROOM : shape.width;
  const valueLine = shape.displayValue ? shape.textMargin + shape.fontSize : 0;
  return {
    modules,
    moduleWidth: Math.max(MIN_MODULE_WIDTH, usable / modules),
    barHeight: Math.max(MIN_BAR_HEIGHT, shape.height - valueLine),
  };
}

/** JsBarcode's options for the shape, in px; the value is printed below the bars. */
export function barcodeOptions(shape: BarcodeShape, geometry: BarcodeGeometry) {
  return {
    format: shape.format,
    flat: shape.flat,
    width: geometry.moduleWidth,
    height: geometry.barHeight,
    margin: BARCODE_MARGIN,
    background: shape.fill,
    lineColor: shape.stroke,
    displayValue: shape.displayValue,
    font: shape.fontFamily,
    fontSize: shape.fontSize,
    fontOptions: `${shape.bold ? 'bold ' : ''}${shape.italic ? 'italic ' : ''}`,
    textMargin: shape.textMargin,
    textAlign: shape.textAlign,
  };
}

type BarcodeOptions = ReturnType<typeof barcodeOptions>;

/**
 * The same options in units of one module. JsBarcode rounds each part of a symbol up to whole units;
 * in px with a fractional module width that opens gaps of up to one and a half modules between an
 * EAN's guards and digits, and the symbol no longer scans. Drawn in modules, the parts join exactly,
 * and the picture is stretched over the box like any other.
 */
function inModules(options: BarcodeOptions): BarcodeOptions {
  const unit = options.width;
  return {
    ...options,
    width: 1,
    height: options.height / unit,
    margin: options.margin / unit,
    fontSize: options.fontSize / unit,
    textMargin: options.textMargin / unit,
  };
}

/** The barcode drawn by JsBarcode into a new SVG element, or null when the value cannot be encoded. */
function barcodeSvg(shape: BarcodeShape): SVGSVGElement | null {
  const geometry = barcodeGeometry(shape);
  if (!geometry) return null;
  const svg = document.createElementNS(SVG_NS, 'svg');
  // No validity callback: a value the symbology refuses throws.
  JsBarcode(svg, String(shape.text), inModules(barcodeOptions(shape, geometry)));
  // JsBarcode also writes xmlns as a plain attribute; the serialiser declares the namespace itself.
  svg.removeAttribute('xmlns');
  return svg;
}

/** The barcode as an SVG data URL, or the placeholder when the value cannot be encoded or drawn. */
export function barcodePicture(shape: BarcodeShape): string {
  try {
    const svg = barcodeSvg(shape);
    return svg ? svgDataUrl(new XMLSerializer().serializeToString(svg)) : placeholderImage(shape);
  } catch {
    return placeholderImage(shape);
  }
}

export interface WholePixelLayout {
  /** Image pixels per module: the stretched picture's, rounded down. */
  moduleWidth: number;
  barHeight: number;
  fontSize: number;
  textMargin: number;
}

/**
 * Sizes in image pixels for drawing a barcode at `pixelRatio` (image px per design px) with a whole
 * number of pixels per module, so that a printer's dots keep every bar and space in proportion. The
 * symbol is up to one pixel per module narrower than the stretched picture, so it stays inside its
 * box; its height is the box's. Null when the box gives a module less than one pixel.
 */
export function wholePixelLayout(
  picture: { width: number; height: number },
  shape: Pick<BarcodeShape, 'width' | 'height' | 'fontSize' | 'textMargin' | 'displayValue'>,
  moduleWidthPx: number,
  pixelRatio: number,
): WholePixelLayout | null {
  const moduleWidth = Math.floor((shape.width / picture.width) * pixelRatio);
  if (!(moduleWidth >= 1)) return null;
  // The value line keeps the size the stretched picture gives it.
  const verticalScale = (shape.height / picture.height / moduleWidthPx) * pixelRatio;
  const fontSize = shape.fontSize * verticalScale;
  const textMargin = shape.textMargin * verticalScale;
  const valueLine = shape.displayValue ? fontSize + textMargin : 0;
  return {
    moduleWidth,
    barHeight: Math.max(1, Math.round(shape.height * pixelRatio - valueLine)),
    fontSize,
    textMargin,
  };
}

/** A step JsBarcode took on its canvas: a value set or a call. */
type DrawingStep = { set: string; value: unknown } | { call: string; args: unknown[] };

/**
 * A canvas for JsBarcode that keeps what is drawn on it as steps, to be drawn again into any part of
 * a bitmap: a barcode as large as its box at 600 dpi would be a bitmap of up to 25,000 px a side
 * (2.5 GB), of which an image of the label shows at most the label. Texts are measured on a canvas of
 * one pixel, which every step reaches too.
 */
function recordingCanvas() {
  const measuring = document.createElement('canvas');
  measuring.width = measuring.height = 1;
  const target = measuring.getContext('2d');
  if (!target) return null;
  const steps: DrawingStep[] = [];
  const context = new Proxy(target, {
    get(on, name) {
      const value: unknown = Reflect.get(on, name);
      if (typeof value !== 'function' || typeof name !== 'string') return value;
      return (...args: unknown[]) => {
        steps.push({ call: name, args });
        return (value as (...a: unknown[]) => unknown).apply(on, args);
      };
    },
    set(on, name, value) {
      if (typeof name === 'string') steps.push({ set: name, value });
      return Reflect.set(on, name, value);
    },
  });
  // Sizes as a canvas takes them: whole numbers, fractions dropped. JsBarcode sets fractional ones,
  // which `given` keeps: the size it gives an SVG picture.
  const given = { width: 0, height: 0 };
  let [width, height] = [0, 0];
  const canvas = {
    get width() { return width; },
    set width(value: number) { given.width = value; width = value >>> 0; },
    get height() { return height; },
    set height(value: number) { given.height = value; height = value >>> 0; },
    getContext: () => context,
  };
  return { canvas, steps, given };
}

/**
 * The stretched picture's own size, in modules, as JsBarcode gives its SVG, measured without making
 * one (an image of the label needs the size of every barcode, and an SVG of a long value takes long);
 * null when the value cannot be encoded. Throws as JsBarcode does for a value its symbology refuses.
 */
export function barcodePictureSize(shape: BarcodeShape): { width: number; height: number } | null {
  const geometry = barcodeGeometry(shape);
  const picture = geometry && recordingCanvas();
  if (!geometry || !picture) return null;
  JsBarcode(picture.canvas, String(shape.text), inModules(barcodeOptions(shape, geometry)));
  return picture.given;
}

/** A whole-pixel barcode as JsBarcode drew it: its bitmap's size, and its steps to draw any part of it. */
export interface BarcodeDrawing {
  width: number;
  height: number;
  /** Draws the bitmap's pixels from (`x`, `y`) on at the origin of `context`, a bitmap's own. */
  drawPart(context: CanvasRenderingContext2D, x: number, y: number): void;
}

/**
 * The barcode at `pixelRatio` with whole pixels per module (see `wholePixelLayout`), for images at a
 * printer's resolution, as the steps that draw its bitmap; null when it cannot be drawn so (a module
 * under one pixel, a value line wider than the box, a value that cannot be encoded): the stretched
 * picture stands then.
 */
export function wholePixelBarcode(shape: BarcodeShape, pixelRatio: number): BarcodeDrawing | null {
  try {
    const geometry = barcodeGeometry(shape);
    const picture = geometry && barcodePictureSize(shape);
    if (!geometry || !picture) return null;
    const options = barcodeOptions(shape, geometry);
    const layout = wholePixelLayout(picture, shape, options.width, pixelRatio);
    const recording = layout && recordingCanvas();
    if (!layout || !recording) return null;
    const { canvas, steps } = recording;
    JsBarcode(canvas, String(shape.text), {
      ...options,
      width: layout.moduleWidth,
      height: layout.barHeight,
      fontSize: layout.fontSize,
      textMargin: layout.textMargin,
      margin: 0,
    });
    if (!(canvas.width > 0 && canvas.width <= Math.round(shape.width * pixelRatio) && canvas.height > 0)) return null;
    return {
      width: canvas.width,
      height: canvas.height,
      drawPart(context, x, y) {
        context.save();
        context.translate(-x, -y);
        const steps2d = context as unknown as Record<string, unknown>;
        for (const step of steps) {
          if ('set' in step) steps2d[step.set] = step.value;
          else (steps2d[step.call] as (...a: unknown[]) => unknown).apply(context, step.args);
        }
        context.restore();
      },
    };
  } catch {
    return null;
  }
}

/** A rectangle in whole pixels. */
export interface PixelRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * The part of a bitmap (`width` × `height` px) that falls inside an image (`image` px, from 0), when
 * the bitmap is drawn turned by `quarters` quarter turns clockwise with its turned bounds' top-left
 * corner at the image pixel (`left`, `top`); in the bitmap's own pixels, empty when none of it shows.
 */
export function visibleBitmapPart(
  bitmap: { width: number; height: number },
  quarters: number,
  left: number,
  top: number,
  image: { width: number; height: number },
): PixelRect {
  const turn = ((Math.round(quarters) % 4) + 4) % 4;
  const { width: bw, height: bh } = bitmap;
  const [boundsWidth, boundsHeight] = turn % 2 === 0 ? [bw, bh] : [bh, bw];
  const x0 = Math.max(0, left);
  const x1 = Math.min(image.width, left + boundsWidth);
  const y0 = Math.max(0, top);
  const y1 = Math.min(image.height, top + boundsHeight);
  if (x1 <= x0 || y1 <= y0) return { x: 0, y: 0, width: 0, height: 0 };
  // Image pixel (dx, dy) of bitmap pixel (u, v), in turn: (left + u, top + v), (left + bh - v, top + u),
  // (left + bw - u, top + bh - v), (left + v, top + bw - u).
  const [u0, u1, v0, v1] = [
    [x0 - left, x1 - left, y0 - top, y1 - top],
    [y0 - top, y1 - top, left + bh - x1, left + bh - x0],
    [left + bw - x1, left + bw - x0, top + bh - y1, top + bh - y0],
    [top + bw - y1, top + bw - y0, x0 - left, x1 - left],
  ][turn];
  return { x: u0, y: v0, width: u1 - u0, height: v1 - v0 };
}

/** A number typed into a value field encodes as its digits. */
const qrContent = (text: unknown) => (typeof text === 'number' ? String(text) : text);

type QrFields = Pick<QrCodeShape, 'text' | 'level'>;

function buildQr(shape: QrFields & Partial<Pick<QrCodeShape, 'width' | 'height' | 'fill' | 'stroke'>>) {
  return new QRCode({
    content: qrContent(shape.text) as string,
    width: shape.width ?? 1,
    height: shape.height ?? 1,
    padding: 0,
    background: shape.fill,
    color: shape.stroke,
    ecl: shape.level,
    join: true,
    xmlDeclaration: false,
  });
}

/** Modules per side of the smallest symbol that holds the text at the level, or null when none does. */
export function qrModuleCount(text: unknown, level: unknown): number | null {
  try {
    return buildQr({ text: text as string, level: level as QrCodeShape['level'] }).qrcode.getModuleCount();
  } catch {
    return null;
  }
}

/**
 * The QR code as an SVG data URL stretched over the box without a quiet zone, or the placeholder for
 * an empty or too long content, an unknown level or an empty box.
 */
export function qrPicture(shape: QrCodeShape): string {
  try {
    const qr = buildQr(shape);
    // The library reads its matrix as modules[x][y], which would mirror the symbol about its diagonal;
    // hand it the transpose so that rows run down the picture, as readers expect.
    const modules = qr.qrcode.modules;
    qr.qrcode.modules = modules.map((_, column) => modules.map((row) => row[column]));
    return svgDataUrl(qr.svg());
  } catch {
    return placeholderImage(shape);
  }
}

/** The Image node a code picture is stretched over: the whole box, no outline, hit everywhere in it. */
export function codeImageAttrs(shape: BarcodeShape | QrCodeShape, isBackground = false) {
  return { ...boxedAttrs(shape, shape, !shape.locked && !isBackground), opacity: shape.opacity };
}
