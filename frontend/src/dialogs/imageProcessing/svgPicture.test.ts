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
