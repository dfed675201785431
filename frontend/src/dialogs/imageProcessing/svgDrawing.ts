// What drawing an SVG costs the web view, weighed before it draws it: the elements it draws with every
// reference that repeats content expanded. WebKit builds a copy of what a <use> refers to for each
// <use> (a <symbol>, a nested <svg>, a group holding more <use>s: eight levels of ten copies, 10^8
// rectangles in 4 KB, froze the page and took the web process past 3 GB), draws a marker at each vertex
// of the path it marks, and draws a pattern's tile, a mask and a filter for each element they apply to.
// Each element is weighed once (what a reference brings is the weight of its target, computed once),
// so the weighing is linear in the file; a reference back into what is being weighed is a cycle, which
// WebKit draws nothing of, and weighs nothing.

/**
 * 10,000 drawn elements. Chosen in the dialog in the main window at load 13-18 (8 cores), a drawing of
 * 10,000 rectangles held the page at most 0.21-0.73 s (a logo of two shapes 0.08-0.36 s in the same
 * runs) and took the web process from 277 to 376-398 MB, one of 5,000 <use> copies of a rectangle
 * (10,000 with the copies) 0.38 s and 353 MB; 20,000 held it 0.65 s (430 MB), 40,000 1.1-1.5 s
 * (520 MB), and 10^8 copies froze it and took the web process past 2.8 GB in 49 s.
 * Chromium decodes 10,000 in 0.5-0.6 s. A copy a <use> makes costs WebKit about what an element
 * written in the file does, and each is drawn again at every change of the dialog's settings. At load
 * 1-2 (native/bench/image_dialog.py), drawn unweighed: 5,000 rectangles 0.15-0.21 s, 10,000 0.22-0.28 s,
 * 20,000 0.55 s, 40,000 0.84-1.15 s; weighed, 5,000 are taken in 0.20-0.27 s and 40,000 refused in 0.83-0.88 s.
 */
export const MAX_SVG_DRAWN = 10_000;

/**
 * What a filter primitive weighs, in drawn elements, each time the filter is drawn: it works on every
 * pixel of the region it filters (a blur over three times a picture's size costs WebKit what 300 small
 * shapes do; 100 such held the page 7 s at each draw at load 49), a turbulence once per octave (1,000
 * octaves 3.7 s).
 */
const FILTER_PRIMITIVE_WEIGHT = 300;

/**
 * A text's characters are drawn one by one, and WebKit lays a text out in a time that grows with the
 * square of its characters (at load 14, 1,000 of them held the page 0.16 s, 3,000 0.59 s, 6,000 2.4 s):
 * a character weighs one drawn element, and a text the square of its characters over this besides
 * (2,000 characters weigh 10,000).
 */
const TEXT_SQUARE_DIVISOR = 500;

export const DRAWS_TOO_MUCH = `This SVG file draws more than ${MAX_SVG_DRAWN} shapes, each copy it repeats counted. The editor takes SVG drawings of at most that.`;

/** What an element's drawing holds: drawn elements, the shapes a pattern fills, the ends and vertices markers go on. */
interface Drawing {
  weight: number;
  shapes: number;
  markable: number;
  vertices: number;
}

const NOTHING: Drawing = { weight: 0, shapes: 0, markable: 0, vertices: 0 };
/** Weights grow past any bound in a few levels of copies; they stay finite, so that 0 × a weight is 0. */
const CAP = Number.MAX_SAFE_INTEGER;
const add = (a: number, b: number) => Math.min(CAP, a + b);
const times = (a: number, b: number) => (a === 0 || b === 0 ? 0 : Math.min(CAP, a * b));

const SHAPES = new Set(['path', 'rect', 'circle', 'ellipse', 'line', 'polyline', 'polygon', 'text', 'image']);
const MARKABLE = new Set(['path', 'line', 'polyline', 'polygon']);
/** The properties whose url(#id) draws what it refers to, and how often (see `referenced`). */
const RESOURCE_PROPERTIES = ['fill', 'stroke', 'mask', 'clip-path', 'filter', 'marker', 'marker-start', 'marker-mid', 'marker-end'];
/** Those of them a child inherits, which a style sheet's rule of a selector it cannot match applies to the root. */
const INHERITED = new Set(['fill', 'stroke', 'marker', 'marker-start', 'marker-mid', 'marker-end']);
const LOCAL_URL = /url\(\s*(['"]?)#([^'")]+)\1\s*\)/;
const NUMBERS = /[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/g;
/** Filter primitives, which draw over the whole region they filter; not their transfer functions and lights. */
const PRIMITIVE = /^fe(?!Func|DistantLight|PointLight|SpotLight|MergeNode)/;

type Declarations = [property: string, id: string][];

/** An element's children, read along their siblings (a live collection of many is slow to index). */
function childrenOf(element: Element): Element[] {
  const children = [];
  for (let child = element.firstElementChild; child; child = child.nextElementSibling) children.push(child);
  return children;
}

/** The url(#id) references among `property: value` declarations. */
function declared(css: string, into: Declarations) {
  for (const declaration of css.split(';')) {
    const colon = declaration.indexOf(':');
    const property = declaration.slice(0, colon).trim().toLowerCase();
    const url = colon > 0 && RESOURCE_PROPERTIES.includes(property) ? LOCAL_URL.exec(declaration.slice(colon + 1)) : null;
    if (url) into.push([property, url[2]]);
  }
}

/**
 * The references each element declares, in its attributes, its style attribute and the document's
 * style sheets: a rule applies to the elements its selector matches (copies match as their originals
 * do), and one whose selector cannot be matched applies to every element.
 */
function declarations(document: Document, elements: Element[]): { of: (element: Element) => Declarations; everywhere: Declarations } {
  const byElement = new Map<Element, Declarations>();
  const everywhere: Declarations = [];
  const of = (element: Element) => {
    let found = byElement.get(element);
    if (!found) byElement.set(element, (found = []));
    return found;
  };
  for (const element of elements) {
    for (const { localName, value } of Array.from(element.attributes)) {
      if (localName === 'style') declared(value, of(element));
      else if (RESOURCE_PROPERTIES.includes(localName)) declared(`${localName}:${value}`, of(element));
    }
    if (element.localName !== 'style') continue;
    const sheet = (element.textContent ?? '').replace(/\/\*[\s\S]*?(\*\/|$)/g, '');
    for (const [, selector, body] of sheet.matchAll(/([^{}]*)\{([^{}]*)\}/g)) {
      const found: Declarations = [];
      declared(body, found);
      if (found.length === 0) continue;
      let matched: Element[] | null;
      try {
        matched = selector.trim().startsWith('@') ? null : Array.from(document.querySelectorAll(selector));
      } catch {
        matched = null;
      }
      if (matched) for (const target of matched) of(target).push(...found);
      else everywhere.push(...found);
    }
  }
  return { of: (element) => byElement.get(element) ?? [], everywhere };
}

/** The numbers each segment of a path command takes (an arc's two flags may be written as one). */
const PATH_ARITY: Record<string, number> = { m: 2, l: 2, t: 2, h: 1, v: 1, c: 6, s: 4, q: 4, a: 5, z: 1 };

/** How many vertices a marker may go on in a markable element, at most. */
function vertexCount(element: Element): number {
  if (element.localName === 'line') return 2;
  if (element.localName !== 'path') return Math.ceil((element.getAttribute('points')?.match(NUMBERS)?.length ?? 0) / 2) + 1;
  let vertices = 0;
  for (const [, command, numbers] of (element.getAttribute('d') ?? '').matchAll(/([mlhvcsqtaz])([^mlhvcsqtaz]*)/gi)) {
    const arity = PATH_ARITY[command.toLowerCase()] ?? 1;
    vertices = add(vertices, Math.max(1, Math.ceil((numbers.match(NUMBERS)?.length ?? 0) / arity)));
  }
  return vertices;
}

/** The element a same-document reference of `href` names, or null. */
function hrefTarget(element: Element, ids: Map<string, Element>): Element | null {
  const href = element.getAttribute('href') ?? element.getAttributeNS('http://www.w3.org/1999/xlink', 'href');
  const id = href?.trim().startsWith('#') ? href.trim().slice(1) : null;
  return id === null ? null : (ids.get(id) ?? null);
}

/** What a filter's primitives weigh each time it is drawn. */
function filterWeight(filter: Element): number {
  let weight = 0;
  for (const primitive of childrenOf(filter)) {
    if (!PRIMITIVE.test(primitive.localName)) continue;
    const octaves = primitive.localName === 'feTurbulence' ? Math.floor(Number(primitive.getAttribute('numOctaves'))) || 1 : 1;
    weight = add(weight, times(FILTER_PRIMITIVE_WEIGHT, Math.max(1, octaves)));
  }
  return weight;
}

/** The element's own weight: itself, and a text its characters. */
function ownWeight(element: Element): number {
  if (element.localName !== 'text') return 1;
  const characters = element.textContent?.length ?? 0;
  return add(1 + characters, Math.floor((characters * characters) / TEXT_SQUARE_DIVISOR));
}

/**
 * The elements the root of `document` draws, each copy a reference makes counted, capped far past any
 * bound. Weighed depth first without recursion (a file may nest deeply), each element once. Every
 * element of the tree weighs at least itself, so a tree of more than `atMost` elements is answered by
 * its count, unweighed (weighing 40,000 rectangles held the page longer than drawing them).
 */
export function drawnElements(document: Document, atMost = Infinity): number {
  const root = document.documentElement;
  // In document order, the order in which an id names the first element that has it.
  const elements: Element[] = [];
  for (const pending: Element[] = [root]; pending.length > 0; ) {
    const element = pending.pop()!;
    elements.push(element);
    const children = childrenOf(element);
    for (let i = children.length - 1; i >= 0; i--) pending.push(children[i]);
  }
  if (elements.length > atMost) return elements.length;
  const ids = new Map<string, Element>();
  for (const element of elements) {
    const id = element.getAttribute('id');
    if (id !== null && !ids.has(id)) ids.set(id, element);
  }
  const { of, everywhere } = declarations(document, elements);
  const references = (element: Element): Declarations => (element === root ? [...of(root), ...everywhere] : [...of(element), ...everywhere.filter(([p]) => !INHERITED.has(p))]);

  // What each element's weight is made of: its children, the target of its href, the resources it names.
  const copied = (element: Element) =>
    element.localName === 'use' || element.localName === 'feImage' || (element.localName === 'pattern' && element.childElementCount === 0)
      ? hrefTarget(element, ids)
      : null;
  const parts = (element: Element) => {
    const named = references(element).flatMap(([, id]) => ids.get(id) ?? []);
    return [...childrenOf(element), ...[copied(element)].filter((e): e is Element => e !== null), ...named];
  };

  const done = new Map<Element, Drawing>();
  const filterWeights = new Map<Element, number>();
  const weighing = new Set<Element>();
  const drawing = (element: Element | null) => (element && done.get(element)) || NOTHING;
  const stack: { element: Element; pending: Element[] }[] = [{ element: root, pending: parts(root) }];
  weighing.add(root);
  while (stack.length > 0) {
    const top = stack[stack.length - 1];
    const next = top.pending.pop();
    if (next) {
      if (!done.has(next) && !weighing.has(next)) {
        weighing.add(next);
        stack.push({ element: next, pending: parts(next) });
      }
      continue;
    }
    stack.pop();
    weighing.delete(top.element);
    done.set(top.element, weigh(top.element));
  }
  return drawing(root).weight;

  function weigh(element: Element): Drawing {
    const name = element.localName;
    const own: Drawing = {
      weight: ownWeight(element),
      shapes: SHAPES.has(name) ? 1 : 0,
      markable: MARKABLE.has(name) ? 1 : 0,
      vertices: MARKABLE.has(name) ? vertexCount(element) : 0,
    };
    const sum = [own, ...childrenOf(element).map(drawing), drawing(copied(element))].reduce((a, b) => ({
      weight: add(a.weight, b.weight),
      shapes: add(a.shapes, b.shapes),
      markable: add(a.markable, b.markable),
      vertices: add(a.vertices, b.vertices),
    }));
    // A resource is drawn for each element it applies to: a pattern for each shape it fills, a marker
    // at each end or vertex, a mask, clip or filter once for the element that names it.
    for (const [property, id] of references(element)) {
      const resource = ids.get(id);
      const { weight } = drawing(resource ?? null);
      if (!resource) continue;
      if (property === 'fill' || property === 'stroke') {
        if (resource.localName === 'pattern') sum.weight = add(sum.weight, times(weight, sum.shapes));
      } else if (property === 'marker-mid' || property === 'marker') {
        sum.weight = add(sum.weight, times(weight, property === 'marker' ? add(sum.vertices, times(2, sum.markable)) : sum.vertices));
      } else if (property === 'marker-start' || property === 'marker-end') {
        sum.weight = add(sum.weight, times(weight, sum.markable));
      } else if (property === 'filter') {
        if (resource.localName === 'filter') sum.weight = add(sum.weight, add(weight, filterWeights.get(resource) ?? filterWeights.set(resource, filterWeight(resource)).get(resource)!));
      } else {
        sum.weight = add(sum.weight, weight);
      }
    }
    return sum;
  }
}
