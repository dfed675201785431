// "Open Label": the label library. Lists the stored designs page by page, filtered by a search text;
// opens, duplicates and deletes them, starts a new design through the label setup dialog, and imports
// a JSON design file. Mounted once with the workspace; its page, page size and search text stay
// between showings. Neither Escape nor a click beside the panel closes it.

import { FolderOpen, Search } from 'lucide-react';
import { useEffect, useRef, useState, type ChangeEvent } from 'react';
import { Input } from '../../controls/Input';
import { Select } from '../../controls/Select';
import { designGlobal, type LabelType, MM_PER_INCH } from '../../model/labelSettings';
import { useEditorUiStore } from '../../store/editorUiStore';
import { Dialog, dialogButton } from '../frame/Dialog';
import { DialogPanel, ignoreEscape } from '../frame/DialogPanel';
import LabelSetupDialog from '../labelSetup/LabelSetupDialog';
import { DesignTile, NewDesignTile } from './DesignTile';
import { importDesignFile, loadStoredDesign, startNewDesign } from './documents';
import { PAGE_SIZES, pageCount, useLibraryStore, type PageSize } from './libraryStore';

export interface OpenDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

const PAGE_SIZE_OPTIONS = PAGE_SIZES.map((size) => ({ value: String(size), label: String(size) }));

// The footer holds both groups on one line in the 900 px panel at the smallest window (1200 px): its
// gaps and paddings are tight, and should the total and the page line grow long (tens of thousands of
// designs), the search field gives up some of its 256 px rather than the right group wrapping under.
const PAGER_BUTTON = 'h-9 shrink-0 rounded-lg border border-gray-300 bg-white px-2.5 text-sm font-medium text-gray-700 hover:bg-gray-100 disabled:cursor-not-allowed disabled:opacity-50 disabled:hover:bg-white';

function DeleteConfirmation({ onCancel, onDelete }: { onCancel: () => void; onDelete: () => void }) {
  return (
    <div className="fixed inset-0 z-[60] flex items-center justify-center bg-black/50">
      <div role="alertdialog" aria-labelledby="library-delete-title" className="w-[400px] max-w-[90vw] rounded-lg bg-white p-6 shadow-xl">
        <h3 id="library-delete-title" className="text-lg font-semibold text-gray-900">
          Confirm Delete
        </h3>
        <p className="mt-2 text-sm text-gray-600">Are you sure you want to delete this label? This action cannot be undone.</p>
        <div className="mt-6 flex justify-end gap-3">
          <button type="button" className={dialogButton.secondary} onClick={onCancel}>
            Cancel
          </button>
          <button
            type="button"
            className="h-10 rounded-lg bg-red-600 px-4 text-sm font-medium text-white hover:bg-red-700"
            onClick={onDelete}
          >
            Delete
          </button>
        </div>
      </div>
    </div>
  );
}

export default function OpenDialog({ isOpen, onClose }: OpenDialogProps) {
  const library = useLibraryStore();
  const rulerUnit = useEditorUiStore((s) => s.rulerUnit);
  const [setupOpen, setSetupOpen] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);

  // Each showing fetches the kept page with the kept search text and page size.
  useEffect(() => {
    if (isOpen) void useLibraryStore.getState().fetch();
  }, [isOpen]);

  if (!isOpen) return null;

  const pages = pageCount(library.total, library.pageSize);
  const openStored = async (kind: 'open' | 'duplicate', key: string) => {
    library.setLoading(true);
    try {
      if (await loadStoredDesign(kind, key)) onClose();
    } finally {
      useLibraryStore.getState().setLoading(false);
    }
  };

  const onFileChosen = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.target;
    const file = input.files?.[0];
    try {
      if (file && (await importDesignFile(file))) onClose();
    } finally {
      // The same file can then be imported again.
      input.value = '';
    }
  };

  // The setup dialog takes the label in the editor's unit.
  const toUnit = (mm: number) => (rulerUnit === 'in' ? mm / MM_PER_INCH : mm);
  const onSizeChange = (widthMm: number, heightMm: number, marginMm: number, labelType: LabelType) => {
    startNewDesign(widthMm, heightMm, marginMm, labelType);
    setSetupOpen(false);
    onClose();
  };

  const openSetup = () => setSetupOpen(true);

  let body;
  if (library.loading) {
    body = <div className="flex h-[40vh] items-center justify-center text-gray-500">Loading...</div>;
  } else if (library.error !== null) {
    body = (
      <div className="flex h-[40vh] flex-col items-center justify-center gap-2 text-center text-red-600">
        <div className="text-lg font-semibold">⚠️ Error</div>
        <div>{library.error}</div>
      </div>
    );
  } else {
    body = (
      <div className="grid max-h-[64vh] grid-cols-[repeat(auto-fill,minmax(200px,1fr))] gap-4 overflow-y-auto p-1">
        <NewDesignTile onClick={openSetup} />
        {library.items.map((item) => (
          <DesignTile
            key={item.id}
            item={item}
            onOpen={() => void openStored('open', item.key)}
            onDuplicate={() => void openStored('duplicate', item.key)}
            onDelete={() => library.requestDelete(item.id)}
          />
        ))}
      </div>
    );
  }

  const footer = (
    <>
      <div className="flex min-w-0 items-center gap-1.5">
        <button type="button" className={`${PAGER_BUTTON} flex items-center gap-1.5 whitespace-nowrap`} title="Open JSON file" onClick={() => fileInput.current?.click()}>
          <FolderOpen size={16} />
          Import a Design
        </button>
        <input ref={fileInput} type="file" accept=".json" className="hidden" data-testid="library-import" onChange={(e) => void onFileChosen(e)} />
        <div className="relative w-64 min-w-40 shrink">
          <Input
            type="text"
            className={library.searchText === '' ? 'h-9 w-full' : 'h-9 w-full pr-8'}
            placeholder="Search by name or description"
            value={library.searchText}
            onChange={(event) => library.setSearchText(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter' && !event.nativeEvent.isComposing) void library.search();
            }}
          />
          {library.searchText !== '' && (
            <button
              type="button"
              title="Clear search"
              aria-label="Clear search"
              className="absolute right-2 top-1/2 -translate-y-1/2 text-sm text-gray-400 hover:text-gray-700"
              onClick={() => library.setSearchText('')}
            >
              ✕
            </button>
          )}
        </div>
        <button type="button" className={`${PAGER_BUTTON} flex w-9 items-center justify-center !px-0`} title="Search" aria-label="Search" onClick={() => void library.search()}>
          <Search size={16} />
        </button>
      </div>
      <div className="flex shrink-0 items-center gap-1.5 whitespace-nowrap text-sm text-gray-700">
        <span>Total: {library.total}</span>
        <Select
          className="h-9 w-[68px]"
          placement="top"
          options={PAGE_SIZE_OPTIONS}
          value={String(library.pageSize)}
          onChange={(value) => void library.setPageSize(Number(value) as PageSize)}
        />
        <button type="button" className={PAGER_BUTTON} disabled={library.page <= 1} onClick={() => void library.goToPage(library.page - 1)}>
          Prev
        </button>
        <span>
          Page {library.page} / {pages}
        </span>
        <button type="button" className={PAGER_BUTTON} disabled={library.page >= Math.ceil(library.total / library.pageSize)} onClick={() => void library.goToPage(library.page + 1)}>
          Next
        </button>
      </div>
    </>
  );

  return (
    <Dialog open onOpenChange={ignoreEscape}>
      <DialogPanel
        title="Open Label"
        titleId="library-title"
        onClose={onClose}
        className="w-[900px] !max-w-[95vw]"
        footer={footer}
        footerClassName="items-center justify-between gap-2"
      >
        {body}
      </DialogPanel>
      {library.pendingDelete !== null && (
        <DeleteConfirmation onCancel={library.cancelDelete} onDelete={() => void library.confirmDelete()} />
      )}
      <LabelSetupDialog
        isOpen={setupOpen}
        onClose={() => setSetupOpen(false)}
        onSizeChange={onSizeChange}
        currentWidth={toUnit(Number(designGlobal('labelWidth')) || 80)}
        currentHeight={toUnit(Number(designGlobal('labelHeight')) || 40)}
        labelType={designGlobal('labelType') || 'rectangle'}
      />
    </Dialog>
  );
}
