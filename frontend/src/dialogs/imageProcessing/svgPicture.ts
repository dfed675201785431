// An SVG file as the image dialog weighs it before the web view loads it: its size, as WebKit gives an
// SVG picture one, and the pictures it embeds. The SVG itself is drawn at whatever size it is shown,
// but a picture it embeds (an <image>, an <feImage>, a CSS background of a data: URL) is decoded whole
// when it is drawn, whatever size it is drawn at: a 100 px SVG holding a white PNG that declares
// 10000 × 10000 pixels took the web process 380 MB more. So each embedded picture's header is read
// (pictureSize.ts) and weighed, and an SVG with anything that might load a picture whose size cannot be
// read is refused. Addresses other than data: load nothing in a picture (in WebKitGTK neither http:,
// file:, blob:, app: nor relative ones), so they need no weighing. What drawing it costs, with the
// copies its references make, is weighed too (svgDrawing.ts).

import { isDecodable, MAX_PICTURE_PIXELS } from '../../model/pictureBounds';
import { dataUrlBytes, pictureSize, type PictureSize } from '../../model/pictureSize';
import { DRAWS_TOO_MUCH, drawnElements, MAX_SVG_DRAWN } from './svgDrawing';

const SVG_NAMESPACE = 'http://www.w3.org/2000/svg';

/** The size WebKit gives an SVG picture that has neither a width and height nor a view box. */
export const DEFAULT_SVG_SIZE: PictureSize = { width: 300, height: 150 };

/** CSS px in each absolute unit WebKit takes in an SVG's width and height (units are case-sensitive). */
const UNIT_PIXELS: Record<string, number> = { '': 1, px: 1, in: 96, cm: 96 / 2.54, mm: 96 / 25.4, pt: 96 / 72, pc: 16 };
const NUMBER = String.raw`[+-]?(?:\d+(?:\.\d+)?|\.\d+)(?:[eE][+-]?\d+)?`;
const LENGTH = new RegExp(`^(${NUMBER})(px|in|cm|mm|pt|pc)?$`);
const VIEW_BOX = new RegExp(`^[\\t\\n\\f\\r ]*(${NUMBER})(?:[\\t\\n\\f\\r ,]+|(?=[+-]))(${NUMBER})(?:[\\t\\n\\f\\r ,]+|(?=[+-]))(${NUMBER})(?:[\\t\\n\\f\\r ,]+|(?=[+-]))(${NUMBER})[\\t\\n\\f\\r ]*$`);

/** A positive length in an absolute unit, in px; null for anything else (a percentage, em, a blank). */
function absoluteLength(text: string | null): number | null {
  const match = text === null ? null : LENGTH.exec(text);
  const pixels = match ? Number(match[1]) * UNIT_PIXELS[match[2] ?? ''] : 0;
  return pixels > 0 && Number.isFinite(pixels) ? pixels : null;
}

/** The width and height of a view box of four numbers, both positive; null otherwise. */
function viewBoxSize(text: string | null): PictureSize | null {
  const match = text === null ? null : VIEW_BOX.exec(text);
  const [width, height] = match ? [Number(match[3]), Number(match[4])] : [0, 0];
  return width > 0 && height > 0 && Number.isFinite(width * height) ? { width, height } : null;
}

/**
 * The size WebKit gives an SVG picture from its root element, fractions dropped: its width and height
 * when both are absolute lengths, else its view box, else 300 × 150. (WebKit also takes a width and
 * height in em or ex, and one set by the SVG's CSS; the dialog weighs the decoded size again.)
 */
export function svgSize(root: Element): PictureSize {
  const width = absoluteLength(root.getAttribute('width'));
  const height = absoluteLength(root.getAttribute('height'));
  const size = width !== null && height !== null ? { width, height } : (viewBoxSize(root.getAttribute('viewBox')) ?? DEFAULT_SVG_SIZE);
  return { width: Math.floor(size.width), height: Math.floor(size.height) };
}

export const SVG_NOT_READ = 'This SVG file could not be read as a picture.';
const HOLDS_SVG = 'This SVG file holds an SVG picture of its own, which the editor does not take.';
const HOLDS_UNREAD = 'This SVG file holds a picture whose size cannot be read.';
const HOLDS_PAGE = 'This SVG file holds web page content (a foreignObject), which the editor does not take.';
const TOO_MANY = `The pictures this SVG file holds have more than ${MAX_PICTURE_PIXELS} pixels in all, the most one picture can have.`;

/** A data: URL's text as written in CSS, unquoted or quoted, from its start to the first quote, bracket or blank. */
const CSS_DATA_URL = /data:[^'"()\t\n\f\r ]*/gi;
const DATA = /data:/i;

/** Why an embedded data: URL is refused, or its size. */
function embeddedSize(url: string): PictureSize | string {
  const bytes = dataUrlBytes(url);
  const size = bytes && pictureSize(bytes);
  if (size) return size;
  const trimmed = url.trimStart();
  const mediaType = trimmed.slice(5, trimmed.indexOf(',')).toLowerCase();
  const starts = bytes ? String.fromCharCode(...Array.from({ length: 256 }, (_, i) => Math.max(0, bytes.at(i)))) : '';
  return mediaType.startsWith('image/svg') || /^[\s\ufeff]*</.test(starts) ? HOLDS_SVG : HOLDS_UNREAD;
}

/**
 * Every data: URL the document may load, or the refusal of a place that might load one unweighed:
 * the whole value of any `href` or `src` attribute (an image's picture, and more), and each in CSS (a
 * `style` element or attribute). A data: URL anywhere else (an animation's value, a processing
 * instruction) and CSS with escapes (which could spell one) are refused: they cannot be weighed.
 */
function embeddedUrls(document: Document): string[] | string {
  const urls: string[] = [];
  const inCss = (css: string) => {
    if (css.includes('\\')) return false;
    urls.push(...(css.match(CSS_DATA_URL) ?? []));
    return true;
  };
  const walker = document.createTreeWalker(document, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_PROCESSING_INSTRUCTION);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.nodeType === Node.PROCESSING_INSTRUCTION_NODE) {
      if (DATA.test((node as ProcessingInstruction).data)) return HOLDS_UNREAD;
      continue;
    }
    const element = node as Element;
    if (element.localName === 'foreignObject') return HOLDS_PAGE;
    if (element.localName === 'style' && !inCss(element.textContent ?? '')) return HOLDS_UNREAD;
    for (const { localName, value } of Array.from(element.attributes)) {
      if (localName === 'style') {
        if (!inCss(value)) return HOLDS_UNREAD;
      } else if (DATA.test(value)) {
        if ((localName !== 'href' && localName !== 'src') || !/^\s*data:/i.test(value)) return HOLDS_UNREAD;
        urls.push(value);
      }
    }
  }
  return urls;
}

/**
 * An SVG file's text weighed: its size, or why it is refused. Each picture it embeds has at most the
 * pixels a picture may have, and all of them together too (one picture's pixels are decoded once,
 * however often it is drawn); and it draws at most the elements the editor takes, each copy counted
 * (svgDrawing.ts).
 */
export function weighSvg(text: string): { size: PictureSize } | { refusal: string } {
  const document = new DOMParser().parseFromString(text, 'image/svg+xml');
  const root = document.documentElement;
  if (root.namespaceURI !== SVG_NAMESPACE || root.localName !== 'svg' || document.getElementsByTagNameNS('*', 'parsererror').length > 0) {
    return { refusal: SVG_NOT_READ };
  }
  const urls = embeddedUrls(document);
  if (typeof urls === 'string') return { refusal: urls };
  let total = 0;
  for (const url of new Set(urls)) {
    const size = embeddedSize(url);
    if (typeof size === 'string') return { refusal: size };
    if (!isDecodable(size)) {
      return { refusal: `This SVG file holds a picture of ${size.width} × ${size.height} pixels. A picture can have at most ${MAX_PICTURE_PIXELS} pixels.` };
    }
    total += size.width * size.height;
    if (total > MAX_PICTURE_PIXELS) return { refusal: TOO_MANY };
  }
  if (drawnElements(document, MAX_SVG_DRAWN) > MAX_SVG_DRAWN) return { refusal: DRAWS_TOO_MUCH };
  return { size: svgSize(root) };
}
