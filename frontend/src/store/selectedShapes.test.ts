import { describe, expect, it } from 'vitest';
import { getShapeDefaults, type Shape } from '../model/shapes';
import { movableInPickOrder, movableInZOrder, selectedInPickOrder, selectedInZOrder } from './selectedShapes';

const record = (id: string, locked = false) => ({ ...getShapeDefaults('rectangle'), id, name: id, locked }) as Shape;
// Drawn a, b (locked), c, d; picked c, then a gone id, then b, then a.
const shapes = [record('a'), record('b', true), record('c'), record('d')];
const selectedShapes = ['c', 'gone', 'b', 'a'];

describe('the selected records', () => {
  it.each([
    ['in z-order', selectedInZOrder, ['a', 'b', 'c']],
    ['in pick order', selectedInPickOrder, ['c', 'b', 'a']],
    ['movable, in z-order', movableInZOrder, ['a', 'c']],
    ['movable, in pick order', movableInPickOrder, ['c', 'a']],
  ])('%s', (_, read, ids) => {
    expect(read({ shapes, selectedShapes }).map((shape) => shape.id)).toEqual(ids);
  });

  it('are none without a selection', () => {
    expect(selectedInPickOrder({ shapes, selectedShapes: [] })).toEqual([]);
  });

  it('are the live records', () => {
    expect(selectedInZOrder({ shapes, selectedShapes: ['d'] })[0]).toBe(shapes[3]);
  });
});
