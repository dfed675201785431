import { labelImageDataUrl } from '../canvas/labelImage';
import { useDesignStore } from '../store/designStore';
import { useDocumentState } from '../store/documentState';
import { useEditorUiStore } from '../store/editorUiStore';

declare global {
  interface Window {
    __tiklonStores?: { design: typeof useDesignStore; ui: typeof useEditorUiStore; document: typeof useDocumentState };
    /** The label-area image step, so that tests can render prints without the print dialog. */
    __tiklonLabelImage?: typeof labelImageDataUrl;
  }
}

/** Browser tests open the page with ?tiklon-test-hooks to read and drive the stores; normal runs never do. */
export function exposeStoresForTests(): void {
  if (new URLSearchParams(window.location.search).has('tiklon-test-hooks')) {
    window.__tiklonStores = { design: useDesignStore, ui: useEditorUiStore, document: useDocumentState };
    window.__tiklonLabelImage = labelImageDataUrl;
  }
}
