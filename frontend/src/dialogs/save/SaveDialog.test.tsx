import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const save = vi.hoisted(() => ({ saveDesign: vi.fn(), inFlight: false }));
vi.mock('./saveDesign', async (original) => ({
  ...(await original<typeof import('./saveDesign')>()),
  saveDesign: save.saveDesign,
  isSaveInFlight: () => save.inFlight,
}));

import { renameDesign } from '../../chrome/renameDesign';
import SaveDialog from './SaveDialog';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;
const navigate = vi.fn();
const onSaveSuccess = vi.fn();
let resets = 0;
const onReset = () => resets++;

function mount() {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  act(() => root.render(<SaveDialog onSaveSuccess={onSaveSuccess} onNavigateAfterSave={navigate} />));
}

const handle = () => window.saveDialogRef!;
const nameField = () => document.querySelector<HTMLInputElement>('#nameInput');
const heading = () => document.querySelector('h3')?.textContent ?? null;

function button(text: string): HTMLButtonElement {
  const found = [...document.querySelectorAll('button')].find((b) => b.textContent === text);
  if (!found) throw new Error(`no button "${text}"`);
  return found;
}

async function press(text: string) {
  await act(async () => button(text).click());
}

async function run(step: () => unknown) {
  await act(async () => {
    await step();
  });
}

function type(text: string) {
  const field = nameField()!;
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field, text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

function pressEscape() {
  act(() => {
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  });
}

beforeEach(() => {
  Object.assign(window, {
    designId: 0, designKey: '', labelName: 'rectangle_60x30', labelWidth: 60, labelHeight: 30, labelType: 'rectangle', isNewDesign: true,
  });
  save.inFlight = false;
  save.saveDesign.mockReset().mockResolvedValue(true);
  navigate.mockReset();
  onSaveSuccess.mockReset();
  resets = 0;
  window.addEventListener('resetUnsavedChanges', onReset);
  vi.spyOn(console, 'error').mockImplementation(() => {});
  mount();
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
  window.removeEventListener('resetUnsavedChanges', onReset);
  vi.restoreAllMocks();
});

describe('the page-wide save handle', () => {
  it('is there while the component is', () => {
    expect(typeof handle().handleSave).toBe('function');
    expect(typeof handle().showSavePrompt).toBe('function');
    act(() => root.unmount());
    expect(window.saveDialogRef).toBeUndefined();
    mount();
  });
});

describe('saving a new design', () => {
  it('asks for a name, offering the default one, and saves under the name given', async () => {
    await run(() => handle().handleSave());
    expect(heading()).toBe('Save New Design');
    expect(nameField()!.value).toBe('rectangle_60x30');
    expect(nameField()!.placeholder).toBe('Enter design name');
    type('  Box  ');
    await press('Save');
    expect(save.saveDesign).toHaveBeenCalledWith('Box');
    expect(onSaveSuccess).toHaveBeenCalledWith('Box');
    expect(nameField()).toBeNull();
  });

  it('saves nothing when the prompt is cancelled', async () => {
    await run(() => handle().handleSave());
    await press('Cancel');
    expect(save.saveDesign).not.toHaveBeenCalled();
    expect(nameField()).toBeNull();
  });


  it.each(['', '  ', 'New Label', 'New Design'])('offers the default name in place of %j, and names the design by it', async (name) => {
    act(() => root.unmount());
    window.labelName = name;
    mount();
    window.labelType = 'circle';
    window.labelWidth = window.labelHeight = 50;
    await run(() => handle().handleSave());
    expect(nameField()!.value).toBe('circle_50x50');
    expect(window.labelName).toBe('circle_50x50');
  });

  it('offers the name last confirmed for the next new design', async () => {
    await run(() => handle().handleSave());
    type('Box');
    await press('Save');
    Object.assign(window, { labelName: 'Box (Copy)', isNewDesign: true });
    await run(() => handle().handleSave());
    expect(nameField()!.value).toBe('Box');
  });

  it('ignores a save while one is still waiting for the store', async () => {
    save.inFlight = true;
    await run(() => handle().handleSave());
    expect(nameField()).toBeNull();
    Object.assign(window, { isNewDesign: false });
    await run(() => handle().handleSave());
    expect(save.saveDesign).not.toHaveBeenCalled();
  });
});

describe('the name offered after a rename, a new size or another design', () => {
  const resize = (labelWidth: number, labelHeight: number) => Object.assign(window, { labelWidth, labelHeight });
  // What the library sets for a new design (''), a duplicate ("… (Copy)") or an import (the file's name).
  const install = (labelName: string) => Object.assign(window, { labelName, isNewDesign: true, designId: undefined, designKey: '' });
  const saveThenName = async (name: string) => {
    await run(() => handle().handleSave());
    type(name);
    await press('Save');
  };

  // The start-up named the 60 × 30 mm design rectangle_60x30.
  it.each<[string, string, string, () => unknown]>([
    ['a rename, then a new size', 'Shipping label', 'Shipping label', () => (renameDesign('Shipping label'), resize(80, 50))],
    ['a new size without a rename', 'rectangle_80x50', 'rectangle_80x50', () => resize(80, 50)],
    ['a rename to the start-up name, then a new size', 'rectangle_60x30', 'rectangle_60x30', () => (renameDesign('rectangle_60x30'), resize(80, 50))],
    ['a rename to blanks', 'rectangle_80x50', 'rectangle_80x50', () => (renameDesign('  '), resize(80, 50))],
    ['a rename to "New Design"', 'rectangle_60x30', 'rectangle_60x30', () => renameDesign('New Design')],
    ['a rename, then a new design from the library', 'Shipping label', '', () => (renameDesign('Shipping label'), install(''), resize(50, 50))],
    ['a rename, then a duplicate', 'Shipping label', 'Box (Copy)', () => (renameDesign('Shipping label'), install('Box (Copy)'))],
    ['a duplicate, renamed', 'Box v2', 'Box v2', () => (install('Box (Copy)'), renameDesign('Box v2'))],
    ['a duplicate without a rename', 'rectangle_60x30', 'Box (Copy)', () => install('Box (Copy)')],
    ['an import, renamed', 'Pallet 2', 'Pallet 2', () => (install('Pallet'), renameDesign('Pallet 2'))],
    ['an import without a rename', 'rectangle_60x30', 'Pallet', () => install('Pallet')],
    ['a rename, the prompt cancelled, then a new size', 'Shipping label', 'Shipping label', async () => {
      renameDesign('Shipping label');
      await run(() => handle().handleSave());
      await press('Cancel');
      resize(80, 50);
    }],
    ['a rename, another name saved in the prompt, then a new design', 'Crate', '', async () => {
      renameDesign('Shipping label');
      await saveThenName('Crate');
      install('');
    }],
  ])('%s: offers %j, the design named %j', async (_, offered, labelName, steps) => {
    await steps();
    await run(() => handle().handleSave());
    expect(nameField()!.value).toBe(offered);
    expect(window.labelName).toBe(labelName);
    await press('Save');
    expect(save.saveDesign).toHaveBeenLastCalledWith(offered);
  });
});

describe('saving a design that is not new', () => {
  it('saves at once under its name, or "New Label"', async () => {
    Object.assign(window, { isNewDesign: false, labelName: 'Box' });
    await run(() => handle().handleSave());
    expect(nameField()).toBeNull();
    expect(save.saveDesign).toHaveBeenLastCalledWith('Box');
    expect(onSaveSuccess).toHaveBeenLastCalledWith('Box');
    window.labelName = '';
    await run(() => handle().handleSave());
    expect(save.saveDesign).toHaveBeenLastCalledWith('New Label');
  });

  it('lets a failure end there', async () => {
    Object.assign(window, { isNewDesign: false });
    save.saveDesign.mockRejectedValue('DB open error: x');
    await expect(handle().handleSave()).resolves.toBeUndefined();
    expect(onSaveSuccess).not.toHaveBeenCalled();
  });
});

describe('the unsaved-changes prompt', () => {
  const ask = () => act(() => handle().showSavePrompt('/next'));

  it('shows its question and three answers', () => {
    ask();
    expect(heading()).toBe('Unsaved Changes');
    expect(document.body.textContent).toContain('Would you like to save your current design before leaving?');
    const order = [...document.querySelectorAll('[role=dialog] button')].map((b) => b.textContent).filter((t) => t);
    expect(order).toEqual(["Don't Save", 'Cancel', 'Save & Continue']);
  });

  it("Don't Save: clears the unsaved mark and goes", async () => {
    ask();
    await press("Don't Save");
    expect(resets).toBe(1);
    expect(navigate).toHaveBeenCalledWith('/next');
    expect(save.saveDesign).not.toHaveBeenCalled();
    expect(heading()).toBeNull();
  });

  it('Cancel: stays and forgets the page', async () => {
    ask();
    await press('Cancel');
    expect(heading()).toBeNull();
    await run(() => handle().handleSave());
    await press('Save');
    expect(save.saveDesign).toHaveBeenCalled();
    expect(navigate).not.toHaveBeenCalled();
  });

  it('Escape: stays, and the page is still gone to after the next save through the prompt', async () => {
    ask();
    pressEscape();
    expect(heading()).toBeNull();
    await run(() => handle().handleSave());
    await press('Save');
    expect(navigate).toHaveBeenCalledWith('/next');
  });

  it('Save & Continue on a stored design: saves, then goes', async () => {
    Object.assign(window, { isNewDesign: false, labelName: 'Box' });
    ask();
    await press('Save & Continue');
    expect(save.saveDesign).toHaveBeenCalledWith('Box');
    expect(navigate).toHaveBeenCalledWith('/next');
  });

  it('Save & Continue on a new design: asks for the name, saves, then goes', async () => {
    ask();
    await press('Save & Continue');
    expect(heading()).toBe('Save New Design');
    expect(navigate).not.toHaveBeenCalled();
    await press('Save');
    expect(save.saveDesign).toHaveBeenCalledWith('rectangle_60x30');
    expect(navigate).toHaveBeenCalledWith('/next');
  });

  it('Save & Continue that fails: asks again, with the page still pending', async () => {
    Object.assign(window, { isNewDesign: false });
    save.saveDesign.mockRejectedValueOnce('DB update error: x');
    ask();
    await press('Save & Continue');
    expect(navigate).not.toHaveBeenCalled();
    expect(heading()).toBe('Unsaved Changes');
    expect(console.error).toHaveBeenCalledWith('Save and navigate failed:', 'DB update error: x');
    await press('Save & Continue');
    expect(navigate).toHaveBeenCalledWith('/next');
  });
});
