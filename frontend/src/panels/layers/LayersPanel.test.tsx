import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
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
  // The list builds the rows in view of the area that scrolls it, as the panel's content area does (of a
  // height jsdom, which lays nothing out, is told).
  container = document.createElement('div');
  container.style.overflowY = 'scroll';
  Object.defineProperty(container, 'clientHeight', { value: 400 });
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

describe('a long list', () => {
  const built = () => [...container.querySelectorAll('li')].map((li) => li.dataset.layerId);
  /** Scrolls the list by `px`, as the layout would place it under the scroller's view. */
  const scrollBy = (px: number) => {
    vi.spyOn(HTMLUListElement.prototype, 'getBoundingClientRect').mockReturnValue(new DOMRect(0, -px, 260, 2000 * 42));
    act(() => container.dispatchEvent(new Event('scroll')));
  };

  afterEach(() => vi.restoreAllMocks());

  it("builds the rows in view; the dragged row stays built far from them, and its drag's end moves it", () => {
    act(() => design().loadDesign(Array.from({ length: 2000 }, (_, i) => rect(`s${i}`))));
    // 400 px show ten rows of 42 px; ten more are built beyond each end.
    expect(built()).toEqual(Array.from({ length: 20 }, (_, row) => `s${1999 - row}`));
    send('dragstart', 's1999');
    scrollBy(42 * 1000);
    expect(built()).toEqual(['s1999', ...Array.from({ length: 30 }, (_, k) => `s${1009 - k}`)]);
    send('dragenter', 's999');
    send('dragend', 's1999');
    expect(order().indexOf('s1999')).toBe(999);
    // Its row is now the one it was dropped on, 10 rows into the 30 built.
    expect([built().length, built().indexOf('s1999')]).toEqual([30, 10]);
  });
});
