// The open document as the header bar sees it: whether it has changed since it was last saved or
// opened, and the title "{name} ({width} × {height}{unit})". The unsaved mark follows the design's
// recorded changes (every recorded command, undo and redo), a rename and an applied label size; it is
// cleared when a document is installed and on "resetUnsavedChanges". The grid, rulers and snapping
// guides are no part of the design and play no part. While the mark is set, leaving the page asks first;
// closing the window never asks.

import { create } from 'zustand';
import {
  designGlobal,
  getLabelName,
  getLabelSize,
  LABEL_SIZE_CHANGED_EVENT,
  RESET_UNSAVED_CHANGES_EVENT,
  type RulerUnit,
} from '../model/labelSettings';
import { useDesignStore } from './designStore';
import { useEditorUiStore } from './editorUiStore';

interface DocumentState {
  hasUnsavedChanges: boolean;
  /** Goes up whenever the name or the label size may have changed, so the title is composed again. */
  titleRevision: number;
}

export const useDocumentState = create<DocumentState>()(() => ({ hasUnsavedChanges: false, titleRevision: 0 }));

export function markUnsaved(): void {
  useDocumentState.setState({ hasUnsavedChanges: true });
}

export function clearUnsaved(): void {
  useDocumentState.setState({ hasUnsavedChanges: false });
}

/** The name or the label size may have changed: the title is composed again. */
export function retitle(): void {
  useDocumentState.setState((s) => ({ titleRevision: s.titleRevision + 1 }));
}

/** A size as the title writes it: rounded to two decimals, without trailing zeros (60, 62.5, 2.36). */
export function formatTitleNumber(n: number): string {
  return String(Math.round(n * 100) / 100);
}

export function headerTitle(unit: RulerUnit): string {
  const { width, height } = getLabelSize(unit);
  return `${getLabelName()} (${formatTitleNumber(width)} × ${formatTitleNumber(height)}${unit})`;
}

/** The title, composed again whenever the name, the label size or the unit changes. */
export function useHeaderTitle(): string {
  useDocumentState((s) => s.titleRevision);
  return headerTitle(useEditorUiStore((s) => s.rulerUnit));
}

/** Where back navigation in the page's history goes. */
const HOME = '/';

/**
 * Follows the design, the page events and leaving the page from now on; answers the function that
 * stops. The header bar runs it while it is mounted.
 */
export function followDocument(): () => void {
  const unsubscribe = useDesignStore.subscribe((state, previous) => {
    if (state.loadCount !== previous.loadCount) {
      // A document was installed: the library has set its name and size before.
      clearUnsaved();
      retitle();
    } else if (state.editCount !== previous.editCount) {
      markUnsaved();
    }
  });
  const onSizeApplied = () => {
    markUnsaved();
    retitle();
  };
  // A save may have given the design its name.
  const onReset = () => {
    clearUnsaved();
    retitle();
  };
  const onBeforeUnload = (event: BeforeUnloadEvent) => {
    if (!useDocumentState.getState().hasUnsavedChanges) return;
    // The web view then asks its own leave confirmation.
    event.preventDefault();
    event.returnValue = '';
    return '';
  };
  const onPopState = () => {
    if (useDocumentState.getState().hasUnsavedChanges) designGlobal('saveDialogRef')?.showSavePrompt(HOME);
    else window.location.href = HOME;
  };
  window.addEventListener(LABEL_SIZE_CHANGED_EVENT, onSizeApplied);
  window.addEventListener(RESET_UNSAVED_CHANGES_EVENT, onReset);
  window.addEventListener('beforeunload', onBeforeUnload);
  window.addEventListener('popstate', onPopState);
  return () => {
    unsubscribe();
    window.removeEventListener(LABEL_SIZE_CHANGED_EVENT, onSizeApplied);
    window.removeEventListener(RESET_UNSAVED_CHANGES_EVENT, onReset);
    window.removeEventListener('beforeunload', onBeforeUnload);
    window.removeEventListener('popstate', onPopState);
  };
}
