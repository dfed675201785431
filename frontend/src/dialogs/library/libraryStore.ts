// The label library's list: the current page of stored designs, the search text, the page and its
// size, and the pending delete. It lives as long as the page, so the dialog shows the same page, size
// and search text each time it opens. Only the newest fetch is applied: an older answer arriving later
// neither replaces the list nor ends the loading state.

import { create } from 'zustand';
import { deleteLabel, listLabels, type LabelListRow } from '../../bridge/commands';
import { showErrorAlert, showSuccessToast } from '../frame/alerts';
import { forgetDeletedDesign } from './documents';

export const PAGE_SIZES = [8, 16, 24, 32] as const;
export type PageSize = (typeof PAGE_SIZES)[number];
export const DEFAULT_PAGE_SIZE: PageSize = 16;

export interface LibraryItem {
  id: number;
  name: string;
  description: string;
  key: string;
  width: number;
  height: number;
  thumbnail_base64: string;
  created_at: string;
}

export interface LibraryState {
  items: LibraryItem[];
  /** A fetch, open or duplicate is under way. */
  loading: boolean;
  /** Text of the last failed fetch. */
  error: string | null;
  searchText: string;
  /** Counted from 1. */
  page: number;
  pageSize: PageSize;
  /** Designs matching the last fetch. */
  total: number;
  /** Id of the design awaiting the delete confirmation. */
  pendingDelete: number | null;
}

export interface LibraryActions {
  /** Fetches `page` (default the current one) with the search text of this moment. */
  fetch: (page?: number) => Promise<void>;
  setSearchText: (text: string) => void;
  /** The Search button and Enter: page 1 with the search text. */
  search: () => Promise<void>;
  goToPage: (page: number) => Promise<void>;
  setPageSize: (size: PageSize) => Promise<void>;
  setLoading: (loading: boolean) => void;
  requestDelete: (id: number) => void;
  cancelDelete: () => void;
  confirmDelete: () => Promise<void>;
}

export type LibraryStore = LibraryState & LibraryActions;

export function pageCount(total: number, pageSize: number): number {
  return Math.max(1, Math.ceil(total / pageSize));
}

export function toLibraryItem([id, name, description, key, width, height, thumbnail_base64, created_at]: LabelListRow): LibraryItem {
  return { id, name, description, key, width, height, thumbnail_base64, created_at };
}

export const initialLibraryState = (): LibraryState => ({
  items: [],
  loading: false,
  error: null,
  searchText: '',
  page: 1,
  pageSize: DEFAULT_PAGE_SIZE,
  total: 0,
  pendingDelete: null,
});

// Each fetch takes the next number; only the answer of the newest is applied.
let fetchNumber = 0;

export const useLibraryStore = create<LibraryStore>()((set, get) => ({
  ...initialLibraryState(),

  fetch: async (page = get().page) => {
    const mine = ++fetchNumber;
    set({ loading: true, error: null });
    const { searchText, pageSize } = get();
    try {
      const [rows, total] = await listLabels({
        keyword: searchText === '' ? null : searchText,
        offset: (page - 1) * pageSize,
        limit: pageSize,
      });
      if (mine !== fetchNumber) return;
      set({ items: rows.map(toLibraryItem), total, loading: false });
    } catch (failure) {
      if (mine !== fetchNumber) return;
      console.error('Failed to fetch labels:', failure);
      // The store's own texts are plain text, not error objects: those read "Cannot get label list".
      set({ error: failure instanceof Error ? failure.message : 'Cannot get label list', items: [], total: 0, loading: false });
    }
  },

  setSearchText: (searchText) => set({ searchText }),

  search: () => {
    set({ page: 1 });
    return get().fetch(1);
  },

  goToPage: (page) => {
    set({ page });
    return get().fetch(page);
  },

  setPageSize: (pageSize) => {
    set({ page: 1, pageSize });
    return get().fetch(1);
  },

  setLoading: (loading) => set({ loading }),

  requestDelete: (pendingDelete) => set({ pendingDelete }),
  cancelDelete: () => set({ pendingDelete: null }),

  confirmDelete: async () => {
    const id = get().pendingDelete;
    if (id === null) return;
    try {
      await deleteLabel(id);
    } catch (failure) {
      console.error('Delete error:', failure);
      showErrorAlert('Delete Failed', failure instanceof Error ? failure.message : 'Failed to delete label');
      return;
    }
    forgetDeletedDesign(id);
    showSuccessToast('Label deleted successfully');
    set({ pendingDelete: null });
    // The page stays: a page emptied by the delete shows only the New Design tile.
    await get().fetch();
  },
}));
