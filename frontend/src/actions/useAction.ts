// A view's handle on one editor action: its current label and whether it can run. The view redraws when
// either changes, and only then: the selectors give plain text, so a drag step redraws no button.

import { useDesignStore } from '../store/designStore';
import { useEditorUiStore } from '../store/editorUiStore';
import {
  actionLabel,
  editorState,
  isActionAvailable,
  runAction,
  type ActionId,
  type ActionSource,
  type EditorState,
} from './editorActions';

export interface ActionHandle {
  label: string;
  available: boolean;
  run: () => boolean;
}

const answer = (id: ActionId, state: EditorState) => `${isActionAvailable(id, state)}|${actionLabel(id, state)}`;

export function useAction(id: ActionId, source: ActionSource): ActionHandle {
  // Subscriptions only: each store's new state is looked at with the other store's current one.
  useDesignStore((design) => answer(id, { design, ui: useEditorUiStore.getState() }));
  useEditorUiStore((ui) => answer(id, { design: useDesignStore.getState(), ui }));
  const state = editorState();
  return {
    label: actionLabel(id, state),
    available: isActionAvailable(id, state),
    run: () => runAction(id, source),
  };
}
