// Keeps a text shape's box fitted to its text: 10 ms after a text becomes the only selection, and after
// shapes are added or removed while it is. A change of a field alone does not refit.

import { useEffect } from 'react';
import type { TextShape } from '../model/shapes';
import { useDesignStore, type DesignState } from '../store/designStore';
import { withDefaults } from './renderers';
import { isEditingText } from './renderers/textEditor';
import { fittedTextBox } from './renderers/textFit';

const FIT_DELAY_MS = 10;

function soleSelectedText(state: DesignState): string | null {
  if (state.selectedShapes.length !== 1) return null;
  const [id] = state.selectedShapes;
  return state.shapes.find((shape) => shape.id === id)?.type === 'text' ? id : null;
}

function fitText(id: string) {
  // The in-place editor sizes the box itself while it is open.
  if (isEditingText()) return;
  const { shapes, updateShapes } = useDesignStore.getState();
  const shape = shapes.find((candidate) => candidate.id === id);
  if (shape?.type !== 'text') return;
  const box = fittedTextBox(withDefaults(shape as TextShape));
  if (box) updateShapes([{ id, props: box }]);
}

export function useTextBoxFitting() {
  const textId = useDesignStore(soleSelectedText);
  // The list is replaced by additions and removals (and their undo), not by updates.
  const shapes = useDesignStore((s) => s.shapes);
  useEffect(() => {
    if (!textId) return;
    const timer = window.setTimeout(() => fitText(textId), FIT_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [textId, shapes]);
}
