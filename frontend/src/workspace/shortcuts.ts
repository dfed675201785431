// The editor's keyboard shortcuts. Keys are matched on the event's key value, so letters are
// case-sensitive: with Shift or Caps Lock they arrive in upper case (Ctrl+Shift+Z redoes, and with
// Caps Lock on Ctrl+Z redoes while Ctrl+A, C, V and X do nothing).

import { useDesignStore } from '../store/designStore';
import { useEditorUiStore } from '../store/editorUiStore';

/** Typing in text fields never triggers a shortcut (Ctrl+S is the canvas's and works everywhere). */
export function isTextEntryTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.tagName === 'INPUT' || target.tagName === 'TEXTAREA' || target.isContentEditable;
}

/** The selected ids by their place in the shape list: bottom-most first, or top-most first. */
export function selectionInLayerOrder(order: 'bottom-first' | 'top-first'): string[] {
  const { shapes, selectedShapes } = useDesignStore.getState();
  const ids = shapes.filter((shape) => selectedShapes.includes(shape.id)).map((shape) => shape.id);
  return order === 'bottom-first' ? ids : ids.reverse();
}

const ARROWS: Record<string, { axis: 'x' | 'y'; sign: 1 | -1 }> = {
  ArrowLeft: { axis: 'x', sign: -1 },
  ArrowUp: { axis: 'y', sign: -1 },
  ArrowRight: { axis: 'x', sign: 1 },
  ArrowDown: { axis: 'y', sign: 1 },
};

/** Moves every selected shape; one update for all of them, so quick repeats fold into one undo step. */
function nudgeSelection(axis: 'x' | 'y', by: number) {
  const { shapes, selectedShapes, updateShapes } = useDesignStore.getState();
  const changes = shapes
    .filter((shape) => selectedShapes.includes(shape.id))
    .map((shape) => ({ id: shape.id, props: { [axis]: shape[axis] + by } }));
  if (changes.length) updateShapes(changes);
}

/** Runs the shortcut of a key-down, if it is one; acts on the current shapes and selection. */
export function handleShortcutKey(event: KeyboardEvent): void {
  if (isTextEntryTarget(event.target)) return;
  const design = useDesignStore.getState();
  const ctrl = event.ctrlKey || event.metaKey;
  const { key } = event;
  const act = (effect: () => void) => {
    event.preventDefault();
    effect();
  };

  if (key === 'Delete' || key === 'Backspace') return act(() => design.deleteShapes([...design.selectedShapes]));
  if (key === 'a' && ctrl) return act(design.selectAllShapes);
  if (key === 'Escape') return act(design.clearSelection);
  if (key === 'z' && ctrl) return act(() => design.history.canUndo && design.history.undo());
  if ((key === 'y' || key === 'Z') && ctrl) return act(() => design.history.canRedo && design.history.redo());
  if (key === 'x' && ctrl) {
    return act(() => {
      const cut = [...design.selectedShapes];
      design.copyShapes();
      useDesignStore.getState().deleteShapes(cut);
    });
  }
  if (key === 'c' && ctrl) return act(design.copyShapes);
  if (key === 'v' && ctrl) return act(() => design.pasteShapes());
  if (key === ']' && ctrl) {
    return act(() =>
      event.altKey
        ? design.moveShapesToLayer(selectionInLayerOrder('bottom-first'), design.shapes.length - 1)
        : design.moveShapesUpLayer(selectionInLayerOrder('top-first')),
    );
  }
  if (key === '[' && ctrl) {
    return act(() =>
      event.altKey
        ? design.moveShapesToLayer(selectionInLayerOrder('top-first'), 0)
        : design.moveShapesDownLayer(selectionInLayerOrder('bottom-first')),
    );
  }
  const arrow = ARROWS[key];
  if (arrow) return nudgeSelection(arrow.axis, arrow.sign * (event.shiftKey ? 10 : 1));
  if (key === '/' && ctrl) return act(useEditorUiStore.getState().openShortcutsHelp);
}
