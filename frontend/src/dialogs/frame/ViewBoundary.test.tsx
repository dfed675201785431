import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDesignStore } from '../../store/designStore';

const alerts = vi.hoisted(() => ({ showErrorAlert: vi.fn() }));
vi.mock('./alerts', () => alerts);

import ViewBoundary, { faultText } from './ViewBoundary';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;
let faulty = true;

/** Throws while drawing as long as `faulty` is set, as a view over a record it cannot read does. */
function Fragile() {
  if (faulty) throw new TypeError('e.startsWith is not a function');
  return <p>drawn</p>;
}

function draw(resetKey = 'a') {
  act(() =>
    root.render(
      <>
        <ViewBoundary view="The canvas" fallback={<p>left out</p>} resetKey={resetKey}>
          <Fragile />
        </ViewBoundary>
        <button type="button">Save</button>
      </>,
    ),
  );
}

const touchDesign = () => act(() => useDesignStore.getState().clearSelection());

beforeEach(() => {
  faulty = true;
  alerts.showErrorAlert.mockReset();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.restoreAllMocks();
});

describe('a view that throws while drawing', () => {
  it('is left out with its fallback, says what failed, and leaves the rest of the page drawn', () => {
    draw();
    expect(container.textContent).toBe('left outSave');
    expect(alerts.showErrorAlert).toHaveBeenCalledExactlyOnceWith(
      'Display Error',
      'The canvas could not be shown: e.startsWith is not a function. The design is kept and can still be saved or exported.',
    );
  });

  it('is tried again when the design changes, alerting once while it keeps failing', () => {
    draw();
    touchDesign();
    touchDesign();
    expect(container.textContent).toBe('left outSave');
    expect(alerts.showErrorAlert).toHaveBeenCalledTimes(1);
    faulty = false;
    touchDesign();
    expect(container.textContent).toBe('drawnSave');
  });

  it('is tried again when its reset key changes, and a later failure alerts again', () => {
    draw('a');
    faulty = false;
    draw('b');
    expect(container.textContent).toBe('drawnSave');
    faulty = true;
    touchDesign();
    draw('b');
    expect(alerts.showErrorAlert).toHaveBeenCalledTimes(2);
  });
});

describe('faultText', () => {
  it.each<[unknown, string]>([
    [new RangeError('Maximum call stack size exceeded'), 'Maximum call stack size exceeded'],
    ['plain text', 'plain text'],
    [{ toString: 1 }, 'Unknown error'],
    [new Error(''), 'Unknown error'],
    [undefined, 'Unknown error'],
  ])('%#', (fault, text) => expect(faultText(fault)).toBe(text));
});
