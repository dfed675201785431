import { useDesignStore } from '../store/designStore';
import { useEditorUiStore } from '../store/editorUiStore';

declare global {
  interface Window {
    __tiklonStores?: { design: typeof useDesignStore; ui: typeof useEditorUiStore };
  }
}

/** Browser tests open the page with ?tiklon-test-hooks to read and drive the stores; normal runs never do. */
export function exposeStoresForTests(): void {
  if (new URLSearchParams(window.location.search).has('tiklon-test-hooks')) {
    window.__tiklonStores = { design: useDesignStore, ui: useEditorUiStore };
  }
}
