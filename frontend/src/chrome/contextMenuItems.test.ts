import { describe, expect, it } from 'vitest';
import { getShapeDefaults, type Shape, type ShapeType } from '../model/shapes';
import { contextMenuHeading, contextMenuItems } from './contextMenuItems';

const shape = (id: string, type: ShapeType): Shape => ({ ...getShapeDefaults(type), id, name: id }) as Shape;
const shapes = [shape('t1', 'text'), shape('t2', 'text'), shape('b1', 'barcode'), shape('b2', 'barcode'), shape('q', 'qrcode')];

describe('context menu', () => {
  it.each<[string, string[], string]>([
    ['nothing selected', [], 'Background'],
    ['a selection of ids that are gone', ['gone'], 'Background'],
    ['one text', ['t1'], 'Text'],
    ['two barcodes', ['b2', 'b1'], 'Barcodes'],
    ['one QR code', ['q'], 'QR Code'],
    ['two texts and a barcode', ['t1', 'b1', 't2'], 'Objects'],
  ])('heads %s with %s', (_case, selected, heading) => {
    expect(contextMenuHeading(shapes, selected)).toBe(heading);
  });

  it('offers the selection commands, Move Forward after a separator, and Select All alone on the background', () => {
    const items = contextMenuItems(shapes, ['q']);
    expect(items.map((item) => item.action)).toEqual([
      'duplicate', 'delete', 'lock', 'bringForward', 'sendBackward', 'bringToFront', 'sendToBack',
    ]);
    expect(items.filter((item) => item.separatorBefore).map((item) => item.action)).toEqual(['bringForward']);
    expect(contextMenuItems(shapes, []).map((item) => [item.action, !!item.separatorBefore])).toEqual([['selectAll', false]]);
  });

  it('shows the open lock with Unlock', () => {
    const lock = contextMenuItems(shapes, ['q']).find((item) => item.action === 'lock')!;
    expect(lock.icon('Unlock')).not.toBe(lock.icon('Lock'));
  });
});
