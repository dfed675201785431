import { describe, expect, it } from 'vitest';
import { dataUrlOf, jpegHeader, pngDataUrl } from '../../model/testPictures';
import { svgSize, weighSvg } from './svgPicture';

const NS = 'xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"';
const root = (attributes: string) => new DOMParser().parseFromString(`<svg ${NS} ${attributes}/>`, 'image/svg+xml').documentElement;

describe('svgSize', () => {
  // Each as WebKitGTK gives an SVG picture's natural size, measured in the main window.
  it.each([
    ['width and height in px', 'width="120" height="80"', [120, 80]],
    ['in absolute units', 'width="10mm" height="1in"', [37, 96]],
    ['in points and picas', 'width="72pt" height="6pc"', [96, 96]],
    ['a number with an exponent', 'width="1e3" height="50px"', [1000, 50]],
    ['fractions dropped', 'width="10.6" height="10.4"', [10, 10]],
    ['over the view box', 'width="120" height="80" viewBox="0 0 10 10"', [120, 80]],
    ['the view box, without a width and height', 'viewBox="0 0 100 50"', [100, 50]],
    ['a view box as large as it says', 'viewBox="0 0 100000 100000"', [100000, 100000]],
    ['the view box over a width alone', 'width="200" viewBox="0 0 100 50"', [100, 50]],
    ['the view box over percentages', 'width="50%" height="50%" viewBox="0 0 100 50"', [100, 50]],
    ['the view box over units WebKit does not take (rem, vw, Q)', 'width="2rem" height="10vh" viewBox="0 0 40 20"', [40, 20]],
    ['a view box of commas', 'viewBox="  0, 0 , 40 20 "', [40, 20]],
    ['a view box whose signs part its numbers', 'viewBox="-10-10 40 20"', [40, 20]],
    ['a view box with fractions and exponents', 'viewBox="0 0 4e1 20.9"', [40, 20]],
    ['nothing: the default size', '', [300, 150]],
    ['a width alone', 'width="200"', [300, 150]],
    ['a unit in capitals', 'width="10PX" height="1IN"', [300, 150]],
    ['blanks around a length', 'width=" 50 " height="50"', [300, 150]],
    ['a zero or negative length', 'width="0" height="-10"', [300, 150]],
    ['a view box of three numbers', 'viewBox="0 0 40"', [300, 150]],
    ['a view box with a unit', 'viewBox="0 0 40px 20"', [300, 150]],
    ['a view box of no area', 'viewBox="0 0 0 20"', [300, 150]],
  ])('%s', (_name, attributes, [width, height]) => {
    expect(svgSize(root(attributes))).toEqual({ width, height });
  });
});

const svg = (body: string, attributes = 'width="100" height="100"') => `<svg ${NS} ${attributes}>${body}</svg>`;
const image = (href: string, attribute = 'href') => `<image ${attribute}="${href}" width="100" height="100"/>`;
const BIG = pngDataUrl(6000, 6001);
const refusedBig = { refusal: 'This SVG file holds a picture of 6000 × 6001 pixels. A picture can have at most 36000000 pixels.' };
const HOLDS_UNREAD = { refusal: 'This SVG file holds a picture whose size cannot be read.' };
const HOLDS_SVG = { refusal: 'This SVG file holds an SVG picture of its own, which the editor does not take.' };
const NOT_READ = { refusal: 'This SVG file could not be read as a picture.' };
const LOGO = { size: { width: 100, height: 100 } };

describe('weighSvg', () => {
  it.each<[string, string, object]>([
    ['a logo of shapes and text', svg('<rect width="50" height="50"/><text>data: 42</text><a href="https://example.com"><circle r="5"/></a>'), LOGO],
    ['its size from the root', svg('<rect width="5" height="5"/>', 'viewBox="0 0 40 20"'), { size: { width: 40, height: 20 } }],
    ['a picture within the bound', svg(image(pngDataUrl(6000, 6000))), LOGO],
    ['a JPEG in it', svg(image(dataUrlOf(jpegHeader(4000, 3000), 'image/jpeg'), 'xlink:href')), LOGO],
    ['a picture past it, drawn at 100 px', svg(image(BIG)), refusedBig],
    ['by xlink:href', svg(image(BIG, 'xlink:href')), refusedBig],
    ['spelled with a character reference', svg(image(`&#100;ata${BIG.slice(4)}`)), refusedBig],
    ['in a filter', svg(`<filter id="f"><feImage href="${BIG}"/></filter><rect width="9" height="9" filter="url(#f)"/>`), refusedBig],
    ['in a pattern', svg(`<pattern id="p" width="9" height="9">${image(BIG)}</pattern>`), refusedBig],
    ['as a background in a style attribute', svg('', `width="9" height="9" style="background-image: url(${BIG})"`), refusedBig],
    ['as a background in a style sheet', svg(`<style>svg { background: url("${BIG}") no-repeat }</style>`), refusedBig],
    ['in a style sheet in a character data section', svg(`<style><![CDATA[svg { background: url('${BIG}') }]]></style>`), refusedBig],
    ['two of 25 MP, 50 MP in all', svg(image(pngDataUrl(5000, 5000)) + image(pngDataUrl(5000, 5001))),
      { refusal: 'The pictures this SVG file holds have more than 36000000 pixels in all, the most one picture can have.' }],
    // One picture is decoded once, however often it is drawn.
    ['one of 25 MP drawn twice', svg(image(pngDataUrl(5000, 5000)) + image(pngDataUrl(5000, 5000))), LOGO],
    ['a picture whose size cannot be read', svg(image('data:image/png;base64,AAAA')), HOLDS_UNREAD],
    ['something else in an address', svg(image('data:text/plain,a%20note')), HOLDS_UNREAD],
    ['an address in CSS with escapes', svg(`<style>svg { background: url("\\64 ata:image/png;base64,AAAA") }</style>`), HOLDS_UNREAD],
    ['an animation to a picture', svg(`<image width="9" height="9"><set attributeName="href" to="${BIG}"/></image>`), HOLDS_UNREAD],
    ['a style sheet of a data: address', `<?xml-stylesheet href="data:text/css,svg{}"?>${svg('')}`, HOLDS_UNREAD],
    ['an SVG in it', svg(image(`data:image/svg+xml,${encodeURIComponent(svg(image(BIG)))}`)), HOLDS_SVG],
    ['an SVG in it, of another media type', svg(image(dataUrlOf(Array.from(svg(''), (c) => c.charCodeAt(0)), 'image/png'))), HOLDS_SVG],
    ['web page content, which WebKit will not let a canvas read back', svg('<foreignObject width="9" height="9"><div xmlns="http://www.w3.org/1999/xhtml">a</div></foreignObject>'),
      { refusal: 'This SVG file holds web page content (a foreignObject), which the editor does not take.' }],
    // WebKit loads none of these in a picture.
    ['addresses of other files', svg(image('https://example.com/large.png') + image('file:///tmp/large.png') + image('large.png') + '<use href="other.svg#a"/>'), LOGO],
    ['an entity in the document type', `<!DOCTYPE svg [<!ENTITY w "55">]>${svg('', 'width="&w;" height="44"')}`, { size: { width: 55, height: 44 } }],
    ['SVG without its namespace', '<svg width="10" height="10"/>', NOT_READ],
    ['another document', '<html xmlns="http://www.w3.org/1999/xhtml"><body/></html>', NOT_READ],
    ['broken markup', svg('<rect>'), NOT_READ],
  ])('%s', (_name, text, expected) => {
    expect(weighSvg(text)).toEqual(expected);
  });
});

const DRAWS_TOO_MUCH = { refusal: 'This SVG file draws more than 10000 shapes, each copy it repeats counted. The editor takes SVG drawings of at most that.' };
const times = (count: number, text: (i: number) => string) => Array.from({ length: count }, (_, i) => text(i)).join('');
/** `levels` groups of `fan` <use> copies of the group before, the first a rectangle. */
const nested = (levels: number, fan: number, element = 'g') =>
  svg(`<defs><${element} id="l0"><rect width="2" height="2"/></${element}>${times(levels, (l) => `<${element} id="l${l + 1}">${times(fan, (i) => `<use href="#l${l}" x="${i}"/>`)}</${element}>`)}</defs><use href="#l${levels}"/>`);
const rects = (count: number) => times(count, (i) => `<rect x="${i % 100}" width="1" height="1"/>`);
const marker = (shapes: number) => `<marker id="m" markerWidth="4" markerHeight="4">${rects(shapes)}</marker>`;

describe('weighSvg, what drawing an SVG costs', () => {
  it.each<[string, string, object]>([
    // Eight levels of ten copies: 10^8 rectangles in 2.6 KB, weighed in as many steps as it has elements.
    ['groups of <use> copies of the group before', nested(8, 10), DRAWS_TOO_MUCH],
    ['of symbols', nested(5, 10, 'symbol'), DRAWS_TOO_MUCH],
    ['of nested SVGs, in xlink:href', nested(5, 10, 'svg').replaceAll('<use href', '<use xlink:href'), DRAWS_TOO_MUCH],
    ['three levels of ten: 1,000 copies', nested(3, 10), LOGO],
    ['a logo of a few copies', svg('<defs><symbol id="star"><path d="M5 0L6 4L10 4L7 6L8 10L5 7L2 10L3 6L0 4L4 4Z"/></symbol></defs><use href="#star"/><use href="#star" x="20"/><use href="#star" x="40" fill="red"/><text y="90">ACME</text>'), LOGO],
    // The root and 9,999 elements are the most the editor takes.
    ['elements up to the bound', svg(rects(9_999)), LOGO],
    ['one past it', svg(rects(10_000)), DRAWS_TOO_MUCH],
    // WebKit draws nothing of a reference cycle; weighing it ends.
    ['a <use> of its own group', svg('<g id="a"><rect width="5" height="5"/><use href="#a"/></g>'), LOGO],
    ['two groups copying each other', svg(`<g id="a">${times(10, () => '<use href="#b"/>')}</g><g id="b">${times(10, () => '<use href="#a"/>')}</g>`), LOGO],
    ['a mask masked by itself', svg('<mask id="k"><rect width="9" height="9" mask="url(#k)"/></mask><rect width="9" height="9" mask="url(#k)"/>'), LOGO],
    // An id names the first element in the document that has it, however deep.
    ['an id that two elements have', svg(`<g><g><g id="a">${rects(9000)}</g></g></g><rect id="a"/><use href="#a"/>`), DRAWS_TOO_MUCH],
    ['a <use> of an element that is not there', svg('<use href="#none"/><rect fill="url(#none)" width="9" height="9"/>'), LOGO],
    // A marker is drawn at each vertex it marks.
    ['a marker of 10 shapes on a path of 1,000 vertices', svg(`${marker(10)}<path d="M0 0${times(1000, (i) => ` l1 ${i % 2}`)}" marker-mid="url(#m)"/>`), DRAWS_TOO_MUCH],
    ['on a polyline, inherited from its group', svg(`${marker(10)}<g style="marker: url(#m)"><polyline points="${times(1000, (i) => `${i},0 `)}"/></g>`), DRAWS_TOO_MUCH],
    ['arrow heads at the ends of 100 lines', svg(`${marker(1)}${times(100, (i) => `<line x2="${i}" y2="9" marker-end="url(#m)"/>`)}`), LOGO],
    // A pattern's tile, a mask and a clip are drawn for each element they apply to.
    ['a pattern of 100 shapes filling the 100 of a group', svg(`<pattern id="p" width="4" height="4">${rects(100)}</pattern><g fill="url(#p)">${rects(100)}</g>`), DRAWS_TOO_MUCH],
    ['one filling a rectangle', svg(`<pattern id="p" width="4" height="4">${rects(100)}</pattern><rect fill="url(#p)" width="99" height="99"/>`), LOGO],
    ['a pattern taking the tile of another', svg(`<pattern id="p" width="4" height="4">${rects(100)}</pattern><pattern id="q" href="#p"/>${times(100, () => '<rect stroke="url(#q)" width="9" height="9"/>')}`), DRAWS_TOO_MUCH],
    ['a mask of 100 shapes on 100 of them', svg(`<mask id="k">${rects(100)}</mask>${times(100, () => '<circle r="3" mask="url(#k)"/>')}`), DRAWS_TOO_MUCH],
    ['a clip path on them by a style sheet', svg(`<style>/* clipped */ .c { clip-path: url('#k') }</style><clipPath id="k">${rects(100)}</clipPath>${times(100, () => '<circle class="c" r="3"/>')}`), DRAWS_TOO_MUCH],
    ['by a rule whose selector cannot be matched', svg(`<style>@media print { circle { mask: url(#k) } }</style><mask id="k">${rects(100)}</mask>${times(100, () => '<circle r="3"/>')}`), DRAWS_TOO_MUCH],
    ['a picture of an element, in a filter', svg(`<g id="g">${rects(5000)}</g><filter id="f"><feImage href="#g"/></filter><rect filter="url(#f)" width="9" height="9"/>`), DRAWS_TOO_MUCH],
    // A filter primitive works on every pixel it filters, a turbulence once an octave.
    ['a blur on 40 shapes', svg(`<filter id="f"><feGaussianBlur stdDeviation="3"/></filter>${times(40, () => '<rect filter="url(#f)" width="9" height="9"/>')}`), DRAWS_TOO_MUCH],
    ['a turbulence of 40 octaves', svg('<filter id="f"><feTurbulence baseFrequency="0.05" numOctaves="40"/></filter><rect filter="url(#f)" width="9" height="9"/>'), DRAWS_TOO_MUCH],
    ['a drop shadow on a logo', svg('<filter id="f"><feGaussianBlur in="SourceAlpha" stdDeviation="2"/><feOffset dx="2" dy="2"/><feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter><g filter="url(#f)"><circle r="20"/><text>ACME</text></g>'), LOGO],
    // A text is laid out in a time that grows with the square of its characters.
    ['a text of 2,500 characters', svg(`<text y="20">${'ab '.repeat(833)}</text>`), DRAWS_TOO_MUCH],
    ['100 lines of 30', svg(times(100, (i) => `<text y="${i}">${'abc defghi '.repeat(3)}</text>`)), LOGO],
  ])('%s', (_name, text, expected) => {
    expect(weighSvg(text)).toEqual(expected);
  });
});
