import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { formatRulerLabel, gridNodes, rulerNodes, type LineNode, type RulerNode, type TextNode } from './rulerGrid';

const MM = 3.779528;

function label(width: number, height: number) {
  Object.assign(window, { labelWidth: width, labelHeight: height, pixelsPerMm: MM });
}

const texts = (nodes: RulerNode[], id: string) =>
  nodes.filter((n): n is TextNode => n.kind === 'text' && n.id === id).map((n) => n.text);
const ticks = (nodes: RulerNode[], axis: 'h' | 'v') =>
  nodes.filter((n): n is LineNode => n.kind === 'line' && new RegExp(`^ruler-${axis}-\\w+-tick$`).test(n.id));

beforeEach(() => label(60, 30));
afterEach(() => label(60, 30));

describe('rulerNodes', () => {
  it('labels a 60 × 30 mm label every 10 mm, the unit on the last, over 61 top ticks', () => {
    const nodes = rulerNodes(1, 'mm');
    expect(texts(nodes, 'ruler-h-label')).toEqual(['0', '10', '20', '30', '40', '50', '60 mm']);
    expect(texts(nodes, 'ruler-v-label')).toEqual(['0', '10', '20', '30 mm']);
    expect(ticks(nodes, 'h')).toHaveLength(61);
    expect(ticks(nodes, 'h').filter((t) => t.id === 'ruler-h-major-tick')).toHaveLength(7);
  });

  it('labels the same label in inches by halves, ticks every quarter up to 2.25', () => {
    const nodes = rulerNodes(1, 'in');
    expect(texts(nodes, 'ruler-h-label')).toEqual(['0', '1/2', '1', '1 1/2', '2 in']);
    expect(texts(nodes, 'ruler-v-label')).toEqual(['0', '1/2', '1 in']);
    const top = ticks(nodes, 'h');
    expect(top.map((t) => Math.round((t.points[0] / (MM * 25.4)) * 1e6) / 1e6)).toEqual([0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25]);
    expect(top.map((t) => t.id.split('-')[2])).toEqual([
      'major', 'minor', 'medium', 'minor', 'major', 'minor', 'medium', 'minor', 'major', 'minor',
    ]);
  });

  it('ends the left ruler of a 35 mm label with "30 mm" and five minor ticks', () => {
    label(60, 35);
    const left = rulerNodes(1, 'mm').filter((n) => n.id.startsWith('ruler-v-') && n.id !== 'ruler-v-baseline');
    expect(texts(left, 'ruler-v-label').at(-1)).toBe('30 mm');
    expect(left.slice(-5).map((n) => n.id)).toEqual(Array(5).fill('ruler-v-minor-tick'));
  });

  it('places and sizes the labels and ticks in screen px divided by the zoom', () => {
    const at1 = rulerNodes(1, 'mm');
    const at4 = rulerNodes(4, 'mm');
    const topLabel = (nodes: RulerNode[]) => nodes.find((n): n is TextNode => n.kind === 'text' && n.text === '10')!;
    expect(topLabel(at1)).toMatchObject({ fontSize: 10, width: 16, x: 10 * MM - 8, y: -26, align: 'center', wrap: 'none' });
    expect(topLabel(at4)).toMatchObject({ fontSize: 2.5, width: 4, x: 10 * MM - 2, y: -6.5 });
    const leftLabel = at1.find((n): n is TextNode => n.kind === 'text' && n.id === 'ruler-v-label' && n.text === '10')!;
    expect(leftLabel).toMatchObject({ align: 'right', width: 16, x: -10 - 16 - 8, y: 10 * MM - 5 });
    const tick = (nodes: RulerNode[]) => nodes.find((n): n is LineNode => n.id === 'ruler-h-minor-tick')!;
    expect(tick(at1)).toMatchObject({ points: [MM, -5, MM, 0], strokeWidth: 0.5 });
    expect(tick(at4)).toMatchObject({ points: [MM, -1.25, MM, 0], strokeWidth: 0.125 });
  });
});

describe('formatRulerLabel', () => {
  it.each([
    ['0', 0, 'mm', [10], 60],
    ['10', 10, 'mm', [10], 60],
    ['60 mm', 60, 'mm', [10], 60],
    ['1/2', 0.5, 'in', [1, 0.5], 2.36],
    ['3/4', 0.75, 'in', [1, 0.5], 2.36],
    ['1 1/2', 1.5, 'in', [1, 0.5], 2.36],
    ['1/16', 0.0625, 'in', [1, 0.5], 2.36],
    ['2 in', 2, 'in', [1, 0.5], 2.36],
    ['2', 1.999, 'in', [1, 0.5], 5],
  ] as const)('%s from %s %s', (expected, v, unit, steps, total) => {
    expect(formatRulerLabel(v, unit, steps, total)).toBe(expected);
  });
});

describe('gridNodes', () => {
  const ys = (nodes: LineNode[]) => nodes.filter((n) => n.points[1] === n.points[3]).map((n) => n.points[1] / MM);

  it('runs lines every 10 mm from the corner, the last one beyond a side that is no whole multiple', () => {
    label(60, 35);
    const nodes = gridNodes(1, 'mm');
    expect(ys(nodes).map(Math.round)).toEqual([0, 10, 20, 30, 40]);
    expect(nodes.filter((n) => n.points[0] === n.points[2])).toHaveLength(7);
    expect(nodes.every((n) => n.id === 'canvas-grid' && n.stroke === '#e0e0e0' && n.strokeWidth === 0.5)).toBe(true);
  });

  it('spaces inch grids by half an inch and thins the lines with the zoom', () => {
    const nodes = gridNodes(4, 'in');
    expect(ys(nodes).map((y) => Math.round((y / 25.4) * 100) / 100)).toEqual([0, 0.5, 1, 1.5]);
    expect(nodes[0].strokeWidth).toBe(0.125);
  });
});
