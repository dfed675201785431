// The window is a desktop program's, not a web page: its chrome is no text to select. Only fields, text
// areas and editable text select: a selection starting anywhere else is refused, the browser's own
// select-all included (Ctrl+A where no handler of ours sees the key, as under a modal alert, which stops
// key events), and one made some other way is dropped.

import { isTextEntryTarget } from './shortcuts';

function inTextEntry(node: EventTarget | null): boolean {
  const element = node instanceof Element ? node : node instanceof Node ? node.parentElement : null;
  return element !== null && isTextEntryTarget(element.closest('input, textarea, [contenteditable]'));
}

/** A selection may start only inside a text field, a text area or editable text. */
function refuseSelectStart(event: Event): void {
  if (!inTextEntry(event.target)) event.preventDefault();
}

/** A selection of the page's own text, however it came, is dropped; a field's keeps its own. */
function dropPageSelection(): void {
  const selection = document.getSelection();
  if (!selection || selection.isCollapsed || isTextEntryTarget(document.activeElement)) return;
  if (inTextEntry(selection.anchorNode) && inTextEntry(selection.focusNode)) return;
  selection.removeAllRanges();
}

/** Keeps text selection to the fields while the editor frame is mounted; answers the step that stops it. */
export function keepSelectionInFields(): () => void {
  // Captured, so that no view that stops the event's way keeps it from here.
  document.addEventListener('selectstart', refuseSelectStart, true);
  document.addEventListener('selectionchange', dropPageSelection);
  dropPageSelection();
  return () => {
    document.removeEventListener('selectstart', refuseSelectStart, true);
    document.removeEventListener('selectionchange', dropPageSelection);
  };
}
