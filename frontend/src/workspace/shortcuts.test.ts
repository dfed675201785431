import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { getShapeDefaults, type Shape } from '../model/shapes';
import { useDesignStore } from '../store/designStore';
import { useEditorUiStore } from '../store/editorUiStore';
import { handleShortcutKey } from './shortcuts';

const design = () => useDesignStore.getState();
const ids = () => design().shapes.map((s) => s.id);
const rect = (id: string, x = 100, y = 50): Shape => ({ ...getShapeDefaults('rectangle'), id, name: id, x, y }) as Shape;

interface Keys {
  ctrl?: boolean;
  meta?: boolean;
  shift?: boolean;
  alt?: boolean;
}

/** Presses a key on `target` (the document body by default); answers whether the default was prevented. */
function press(key: string, { ctrl, meta, shift, alt }: Keys = {}, target: Element = document.body): boolean {
  const event = new KeyboardEvent('keydown', {
    key, ctrlKey: !!ctrl, metaKey: !!meta, shiftKey: !!shift, altKey: !!alt, bubbles: true, cancelable: true,
  });
  target.dispatchEvent(event);
  return event.defaultPrevented;
}

function start(shapes: Shape[], selected: string[]) {
  design().loadDesign(shapes);
  useDesignStore.setState({ clipboard: [] });
  for (const id of selected) design().selectShape(id, true);
}

beforeAll(() => document.addEventListener('keydown', handleShortcutKey));
afterAll(() => document.removeEventListener('keydown', handleShortcutKey));
beforeEach(() => {
  start([rect('a'), rect('b', 10, 20), rect('c')], ['b']);
  useEditorUiStore.setState({ isShortcutsHelpOpen: false });
});

describe('editing keys', () => {
  it.each([
    ['Delete', {}, ['a', 'c'], [], true],
    ['Backspace', { ctrl: true }, ['a', 'c'], [], true],
    ['a', { ctrl: true }, ['a', 'b', 'c'], ['a', 'b', 'c'], true],
    ['a', { meta: true }, ['a', 'b', 'c'], ['a', 'b', 'c'], true],
    ['Escape', {}, ['a', 'b', 'c'], [], true],
    // Caps Lock: the letters arrive in upper case and are no shortcut.
    ['A', { ctrl: true }, ['a', 'b', 'c'], ['b'], false],
    ['a', {}, ['a', 'b', 'c'], ['b'], false],
  ])('%s %j leaves shapes %j with selection %j', (key, keys, shapes, selection, prevented) => {
    expect(press(key, keys)).toBe(prevented);
    expect(ids()).toEqual(shapes);
    expect(design().selectedShapes).toEqual(selection);
  });

  it('cuts and pastes the cut shape back where it was, with a new id', () => {
    expect(press('x', { ctrl: true })).toBe(true);
    expect(ids()).toEqual(['a', 'c']);
    press('v', { ctrl: true });
    const pasted = design().shapes[2];
    expect(pasted).toMatchObject({ x: 10, y: 20, name: 'Rectangle 1' });
    expect(pasted.id).not.toBe('b');
  });

  it('copies and pastes 5 px further on; with Caps Lock neither key acts', () => {
    press('C', { ctrl: true });
    press('V', { ctrl: true });
    expect(ids()).toHaveLength(3);
    press('c', { ctrl: true });
    press('v', { ctrl: true });
    expect(design().shapes[3]).toMatchObject({ x: 15, y: 25 });
  });

  it('copies nothing with nothing selected, so a paste then adds nothing', () => {
    press('c', { ctrl: true });
    press('Escape');
    press('x', { ctrl: true });
    press('v', { ctrl: true });
    expect(ids()).toEqual(['a', 'b', 'c']);
  });
});

describe('undo and redo', () => {
  function moved() {
    design().updateShapes([{ id: 'b', props: { x: 99 } }]);
    return design().shapes[1];
  }

  it.each([
    ['y', { ctrl: true }],
    ['Z', { ctrl: true, shift: true }],
    // Caps Lock on: Ctrl+Z arrives as "Z" and redoes.
    ['Z', { ctrl: true }],
  ])('Ctrl+z undoes and %s %j redoes', (key, keys) => {
    const b = moved();
    expect(press('z', { ctrl: true })).toBe(true);
    expect(b.x).toBe(10);
    expect(press(key, keys)).toBe(true);
    expect(b.x).toBe(99);
  });

  it('does nothing with Ctrl+Shift+Y, and nothing when there is nothing to undo or redo', () => {
    const b = moved();
    press('z', { ctrl: true });
    press('Y', { ctrl: true, shift: true });
    expect(b.x).toBe(10);
    press('z', { ctrl: true });
    expect(b.x).toBe(10);
    expect(design().history.canUndo).toBe(false);
  });
});

describe('arrow keys', () => {
  it.each([
    ['ArrowLeft', {}, 9, 20],
    ['ArrowUp', {}, 10, 19],
    ['ArrowRight', { shift: true }, 20, 20],
    ['ArrowDown', { shift: true }, 10, 30],
    ['ArrowLeft', { ctrl: true }, 9, 20],
    ['ArrowLeft', { alt: true }, 9, 20],
  ])('%s %j moves the selection to (%s, %s) and leaves the default', (key, keys, x, y) => {
    expect(press(key, keys)).toBe(false);
    expect(design().shapes[1]).toMatchObject({ x, y });
  });

  it('moves locked shapes too, and quick repeats make one undo step', () => {
    start([rect('a'), { ...rect('b', 10, 20), locked: true }], ['a', 'b']);
    // Folding needs two entries on the stack: one edit before the presses.
    design().updateShapes([{ id: 'a', props: { name: 'first' } }]);
    press('ArrowRight');
    press('ArrowRight');
    press('ArrowRight');
    expect(design().shapes.map((s) => s.x)).toEqual([103, 13]);
    press('z', { ctrl: true });
    expect(design().shapes.map((s) => s.x)).toEqual([100, 10]);
  });

  it('with no selection changes and records nothing', () => {
    press('Escape');
    press('ArrowRight', { shift: true });
    expect(design().shapes.map((s) => s.x)).toEqual([100, 10, 100]);
    expect(design().history.canUndo).toBe(false);
  });
});

describe('layer keys', () => {
  const ten = () => Array.from({ length: 10 }, (_, i) => rect(`s${i}`));

  it.each([
    [']', { alt: true }, ['s0', 's1', 's3', 's4', 's6', 's8', 's9', 's2', 's5', 's7']],
    ['[', { alt: true }, ['s2', 's5', 's7', 's0', 's1', 's3', 's4', 's6', 's8', 's9']],
    [']', {}, ['s0', 's1', 's3', 's2', 's4', 's6', 's5', 's8', 's7', 's9']],
    ['[', {}, ['s0', 's2', 's1', 's3', 's5', 's4', 's7', 's6', 's8', 's9']],
  ])('Ctrl+%s %j on positions 2, 5 and 7 of ten', (key, keys, order) => {
    start(ten(), ['s7', 's2', 's5']);
    expect(press(key, { ctrl: true, ...keys })).toBe(true);
    expect(ids()).toEqual(order);
  });
});

describe('where keys are ignored', () => {
  function field(html: string): Element {
    document.body.insertAdjacentHTML('beforeend', html);
    return document.body.lastElementChild!;
  }

  it.each([
    ['a text field', '<input type="text">'],
    ['a number field', '<input type="number">'],
    ['a text area', '<textarea></textarea>'],
  ])('never acts while typing in %s, not even on Escape or Delete', (_name, html) => {
    const target = field(html);
    for (const [key, keys] of [['Delete', {}], ['Escape', {}], ['a', { ctrl: true }], ['ArrowLeft', {}], ['z', { ctrl: true }]] as const) {
      expect(press(key, keys, target)).toBe(false);
    }
    expect(ids()).toEqual(['a', 'b', 'c']);
    expect(design().selectedShapes).toEqual(['b']);
    expect(design().shapes[1].x).toBe(10);
    target.remove();
  });

  it('still moves the selection from a focused drop-down list', () => {
    const target = field('<select><option>1</option></select>');
    press('ArrowRight', {}, target);
    expect(design().shapes[1].x).toBe(11);
    target.remove();
  });

  it('opens the user guide with Ctrl+/ and leaves other keys alone', () => {
    expect(press('q', { ctrl: true })).toBe(false);
    expect(press('/', { ctrl: true })).toBe(true);
    expect(useEditorUiStore.getState().isShortcutsHelpOpen).toBe(true);
  });
});
