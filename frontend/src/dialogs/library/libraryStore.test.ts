import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { LabelListRow, ListLabelsArgs } from '../../bridge/commands';

const mocks = vi.hoisted(() => ({
  listLabels: vi.fn(),
  deleteLabel: vi.fn(),
  showErrorAlert: vi.fn(),
  showSuccessToast: vi.fn(),
}));
vi.mock('../../bridge/commands', () => ({ listLabels: mocks.listLabels, deleteLabel: mocks.deleteLabel }));
vi.mock('../frame/alerts', () => ({ showErrorAlert: mocks.showErrorAlert, showSuccessToast: mocks.showSuccessToast }));

import { initialLibraryState, pageCount, useLibraryStore } from './libraryStore';

/** A library of `count` designs, newest first, answering as the label store does (blanks trimmed, case ignored). */
function fakeLibrary(count: number) {
  const rows: LabelListRow[] = Array.from({ length: count }, (_, i) => {
    const n = count - i;
    return [n, `Design ${n}`, n % 2 ? 'odd' : 'even', `Key${String(n).padStart(7, '0')}`, 60, 30, '', `2025-01-01T00:00:${String(n).padStart(2, '0')}+00:00`];
  });
  mocks.listLabels.mockImplementation(async ({ keyword, offset, limit }: ListLabelsArgs) => {
    const word = (keyword ?? '').trim().toLowerCase();
    const matching = rows.filter(([, name, description]) => word === '' || `${name}\n${description}`.toLowerCase().includes(word));
    return [matching.slice(offset, offset + limit), matching.length];
  });
  return rows;
}

const store = () => useLibraryStore.getState();
const shown = () => store().items.map((item) => item.id);

beforeEach(() => {
  useLibraryStore.setState(initialLibraryState());
  for (const mock of Object.values(mocks)) mock.mockReset();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  window.designId = 0;
});
afterEach(() => vi.restoreAllMocks());

describe('paging', () => {
  it('shows 17 designs at 16 a page on two pages, and at 8 a page on three', async () => {
    fakeLibrary(17);
    await store().fetch();
    expect(store()).toMatchObject({ page: 1, pageSize: 16, total: 17 });
    expect(shown()).toHaveLength(16);
    expect(pageCount(store().total, store().pageSize)).toBe(2);

    await store().goToPage(2);
    expect(shown()).toEqual([1]);
    expect(mocks.listLabels).toHaveBeenLastCalledWith({ keyword: null, offset: 16, limit: 16 });

    await store().setPageSize(8);
    expect(store().page).toBe(1);
    expect(pageCount(store().total, 8)).toBe(3);
    expect(shown()).toEqual([17, 16, 15, 14, 13, 12, 11, 10]);
    await store().goToPage(3);
    expect(shown()).toEqual([1]);
  });

  it('turns each row into a record with the names of its fields', async () => {
    fakeLibrary(1);
    await store().fetch();
    expect(store().items).toEqual([
      { id: 1, name: 'Design 1', description: 'odd', key: 'Key0000001', width: 60, height: 30, thumbnail_base64: '', created_at: '2025-01-01T00:00:01+00:00' },
    ]);
  });

  it('an empty library is page 1 of 1', async () => {
    fakeLibrary(0);
    await store().fetch();
    expect([store().total, store().page, pageCount(0, 16), shown()]).toEqual([0, 1, 1, []]);
  });

  it('is never pulled back by a fetch: deleting the last design of the last page leaves that page, empty', async () => {
    const rows = fakeLibrary(17);
    await store().goToPage(2);
    mocks.deleteLabel.mockImplementation(async (id: number) => {
      rows.splice(rows.findIndex(([rowId]) => rowId === id), 1);
      return null;
    });
    store().requestDelete(1);
    await store().confirmDelete();
    expect(mocks.deleteLabel).toHaveBeenCalledWith(1);
    expect(mocks.showSuccessToast).toHaveBeenCalledWith('Label deleted successfully');
    expect(store()).toMatchObject({ page: 2, total: 16, pendingDelete: null });
    expect(shown()).toEqual([]);
  });
});

describe('search', () => {
  it('searches from page 1 with the text; a page change fetches with the typed text', async () => {
    fakeLibrary(17);
    await store().goToPage(2);
    store().setSearchText('even');
    await store().search();
    expect(store().page).toBe(1);
    expect(mocks.listLabels).toHaveBeenLastCalledWith({ keyword: 'even', offset: 0, limit: 16 });
    expect(store().total).toBe(8);

    // Typed but not searched: the next page change takes it all the same.
    store().setSearchText('Design 1');
    await store().goToPage(1);
    expect(mocks.listLabels).toHaveBeenLastCalledWith({ keyword: 'Design 1', offset: 0, limit: 16 });
  });

  it('sends an empty text as no keyword; blanks go to the store, which lists every design', async () => {
    fakeLibrary(3);
    await store().search();
    expect(mocks.listLabels).toHaveBeenLastCalledWith({ keyword: null, offset: 0, limit: 16 });
    store().setSearchText('   ');
    await store().search();
    expect(store().total).toBe(3);
  });
});

describe('fetching', () => {
  it('applies only the newest fetch: an older answer arriving later changes nothing', async () => {
    const answers: ((page: [LabelListRow[], number]) => void)[] = [];
    mocks.listLabels.mockImplementation(() => new Promise((resolve) => answers.push(resolve)));
    const older = store().fetch();
    const newer = store().goToPage(2);
    expect(store().loading).toBe(true);

    const row = (id: number): LabelListRow => [id, `D${id}`, '', `K${id}`, 60, 30, '', ''];
    answers[1]([[row(2)], 20]);
    await newer;
    expect(shown()).toEqual([2]);
    expect(store().loading).toBe(false);

    answers[0]([[row(1)], 30]);
    await older;
    expect(shown()).toEqual([2]);
    expect(store().total).toBe(20);

    // Nor does an older one that answers first end the newer one's loading.
    const slow = store().fetch();
    const fast = store().fetch();
    answers[2]([[row(3)], 1]);
    await slow;
    expect(store().loading).toBe(true);
    answers[3]([[row(4)], 1]);
    await fast;
    expect([shown(), store().loading]).toEqual([[4], false]);
  });

  it.each([
    ['a text of the store', 'DB open error: unable to open database file', 'Cannot get label list'],
    ['an error of the page', new TypeError('broken answer'), 'broken answer'],
  ])('a failed fetch with %s empties the list and shows its message', async (_, failure, message) => {
    fakeLibrary(3);
    await store().fetch();
    mocks.listLabels.mockRejectedValueOnce(failure);
    await store().fetch();
    expect(store()).toMatchObject({ error: message, items: [], total: 0, loading: false });
    expect(console.error).toHaveBeenCalledWith('Failed to fetch labels:', failure);
    await store().fetch();
    expect(store()).toMatchObject({ error: null, total: 3 });
  });
});

describe('delete', () => {
  beforeEach(async () => {
    fakeLibrary(3);
    await store().fetch();
  });

  it('cancel keeps the design', () => {
    store().requestDelete(2);
    store().cancelDelete();
    expect(store().pendingDelete).toBeNull();
    expect(mocks.deleteLabel).not.toHaveBeenCalled();
  });

  it('a refused delete keeps the confirmation open', async () => {
    mocks.deleteLabel.mockRejectedValue('DB delete error: locked');
    store().requestDelete(2);
    await store().confirmDelete();
    expect(mocks.showErrorAlert).toHaveBeenCalledWith('Delete Failed', 'Failed to delete label');
    expect(console.error).toHaveBeenCalledWith('Delete error:', 'DB delete error: locked');
    expect(store().pendingDelete).toBe(2);
  });

  // Else its next save would update the missing row, which stores nothing and reports success.
  it('deleting the open design makes it unsaved under its name', async () => {
    Object.assign(window, { designId: 2, designKey: 'Key0000002', labelName: 'Design 2', isNewDesign: false });
    mocks.deleteLabel.mockResolvedValue(null);
    store().requestDelete(2);
    await store().confirmDelete();
    expect([window.designId, window.designKey, window.labelName, window.isNewDesign]).toEqual([undefined, '', 'Design 2', true]);
  });

  it('deleting another design leaves the open one as it is', async () => {
    Object.assign(window, { designId: 3, designKey: 'Key0000003', isNewDesign: false });
    mocks.deleteLabel.mockResolvedValue(null);
    store().requestDelete(2);
    await store().confirmDelete();
    expect([window.designId, window.designKey, window.isNewDesign]).toEqual([3, 'Key0000003', false]);
  });
});
