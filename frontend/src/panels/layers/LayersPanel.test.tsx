import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { getShapeDefaults, type Shape } from '../../model/shapes';
import { useDesignStore } from '../../store/designStore';
import LayersPanel from './LayersPanel';
import { noLayerDrag } from './layerActions';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const design = () => useDesignStore.getState();
const rect = (id: string): Shape => ({ ...getShapeDefaults('rectangle'), id, name: id, x: 10, y: 10 }) as Shape;
const order = () => design().shapes.map((s) => s.id);

let root: Root;
let container: HTMLElement;

beforeEach(() => {
  // Rows read D, C, B, A.
  design().loadDesign(['A', 'B', 'C', 'D'].map(rect));
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  act(() => root.render(<LayersPanel drag={noLayerDrag()} />));
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

/** Sends a drag event to a part of a row ('li' is the row itself); answers whether it was cancelled. */
function send(type: string, id: string, part = 'li'): boolean {
  const row = container.querySelector(`li[data-layer-id="${id}"]`) as HTMLElement;
  const target = part === 'li' ? row : (row.querySelector(part) as HTMLElement);
  const event = new Event(type, { bubbles: true, cancelable: true });
  Object.defineProperty(event, 'dataTransfer', { value: { effectAllowed: 'none', setData: () => {} } });
  let sent = true;
  act(() => {
    sent = target.dispatchEvent(event);
  });
  return !sent;
}

describe('a row drag as the engine reports it', () => {
  // WebKit sends only dragenter at the first move onto an element and dragover from its second move on, so
  // a quick stroke may reach rows, the last one included, with dragenter alone.
  it.each<[string, [string, string, string?][], string[]]>([
    ['each row entered with one move', [['dragenter', 'C'], ['dragenter', 'B'], ['dragenter', 'A']], ['D', 'A', 'B', 'C']],
    ['the last row entered at its name field', [['dragenter', 'C'], ['dragover', 'C'], ['dragenter', 'B', 'input']], ['A', 'D', 'B', 'C']],
    ['moves within each row', [['dragenter', 'C'], ['dragover', 'C'], ['dragenter', 'B'], ['dragover', 'B']], ['A', 'D', 'B', 'C']],
  ])("%s: D's row lands on the row the stroke ends on", (_case, moves, after) => {
    send('dragstart', 'D');
    for (const [type, id, part] of moves) send(type, id, part);
    send('dragend', 'D');
    expect(order()).toEqual(after);
  });

  it('a row accepts the drag from the move that enters it on', () => {
    send('dragstart', 'D');
    expect([send('dragenter', 'C', 'input'), send('dragover', 'C', 'input')]).toEqual([true, true]);
  });
});
