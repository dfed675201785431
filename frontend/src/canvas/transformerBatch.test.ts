import Konva from 'konva';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { inTransformerBatch, measureAfterBatches } from './transformerBatch';

const COUNT = 200;

/** A transformer around COUNT rectangles in a row, counting how often it measures the box around them. */
function attached() {
  const group = new Konva.Group();
  const nodes = Array.from({ length: COUNT }, (_, i) => new Konva.Rect({ x: i * 10, y: 0, width: 8, height: 8 }));
  group.add(...nodes);
  const transformer = new Konva.Transformer();
  group.add(transformer);
  transformer.nodes(nodes);
  const measure = vi.spyOn(transformer as unknown as { __getNodeRect: () => unknown }, '__getNodeRect');
  const stop = measureAfterBatches(transformer);
  // Spread apart, so that the box grows as well as moves.
  const moveAll = (by: number) => nodes.forEach((node, i) => node.x(node.x() + (by * i) / COUNT));
  return { transformer, nodes, measure, stop, moveAll };
}

let stops: (() => void)[] = [];
afterEach(() => {
  stops.forEach((stop) => stop());
  stops = [];
});

describe('transformer batches', () => {
  type Case = [string, (moveAll: (by: number) => void) => void, now: number, afterTheTask: number];
  it.each<Case>([
    ['outside a batch: at the first change, and once more for the rest of the task', (moveAll) => moveAll(5), 1, 2],
    ['inside a batch, once at its end', (moveAll) => inTransformerBatch(() => moveAll(5)), 1, 1],
    ['inside nested batches, once at the outer end', (moveAll) => inTransformerBatch(() => (moveAll(5), inTransformerBatch(() => moveAll(5)))), 1, 1],
    [
      'in a commit of the canvas (react-konva opens one through Konva.beginUpdateBatch)',
      (moveAll) => {
        const end = (Konva as unknown as { beginUpdateBatch: () => () => void }).beginUpdateBatch();
        moveAll(5);
        end();
        end();
      },
      1,
      1,
    ],
  ])('%s', async (_case, change, now, afterTheTask) => {
    const { transformer, nodes, measure, stop, moveAll } = attached();
    stops.push(stop);
    await Promise.resolve();
    measure.mockClear();
    change(moveAll);
    expect(measure).toHaveBeenCalledTimes(now);
    await Promise.resolve();
    expect(measure).toHaveBeenCalledTimes(afterTheTask);
    // The box and its handles stand where the nodes now are.
    expect(transformer.x()).toBeCloseTo(nodes[0].x());
    expect(transformer.findOne('.middle-right')!.x()).toBeCloseTo(nodes[COUNT - 1].x() + 8 - nodes[0].x());
  });

  it('measures as Konva does, once for each node that changed, when the waiting is undone', () => {
    const { measure, stop, moveAll } = attached();
    stop();
    measure.mockClear();
    inTransformerBatch(() => moveAll(5));
    expect(measure).toHaveBeenCalledTimes(COUNT - 1);
  });

  it('leaves a transformer destroyed in the batch that changed its nodes', () => {
    const { transformer, stop, moveAll } = attached();
    stops.push(stop);
    expect(() => inTransformerBatch(() => (moveAll(5), transformer.destroy()))).not.toThrow();
  });
});
