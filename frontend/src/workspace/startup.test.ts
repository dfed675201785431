import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getShapeDefaults } from '../model/shapes';
import { pngDataUrl } from '../model/testPictures';
import { useDesignStore } from '../store/designStore';
import { BUILTIN_FONT_FAMILIES, useEditorUiStore } from '../store/editorUiStore';

const bridge = vi.hoisted(() => ({ invoke: vi.fn() }));
vi.mock('../bridge', () => ({ invoke: bridge.invoke }));
const alerts = vi.hoisted(() => ({ showErrorAlert: vi.fn() }));
vi.mock('../dialogs/frame/alerts', () => ({ showErrorAlert: alerts.showErrorAlert }));

import { loadFontFamilies, loadHandedOverDesign } from './startup';

const fonts = () => useEditorUiStore.getState().fontFamilies;
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  bridge.invoke.mockReset();
  useEditorUiStore.setState({ fontFamilies: [] });
  document.documentElement.style.setProperty('--font-interface', BUILTIN_FONT_FAMILIES.map((f) => `"${f}"`).join(', '));
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'debug').mockImplementation(() => {});
});

afterEach(() => {
  document.documentElement.style.removeProperty('--font-interface');
  window.labelContent = null;
  vi.restoreAllMocks();
});

describe('loadFontFamilies', () => {
  it('lists the interface families and, as a plain page, asks for no system fonts', async () => {
    loadFontFamilies(false);
    await settle();
    expect(fonts()).toEqual(BUILTIN_FONT_FAMILIES);
    expect(bridge.invoke).not.toHaveBeenCalled();
  });

  it.each([
    ['adds the families not yet listed after the interface ones', ['Arial', 'Noto Sans'], [...BUILTIN_FONT_FAMILIES, 'Noto Sans']],
    ['keeps the list on an empty answer', [], BUILTIN_FONT_FAMILIES],
    ['keeps the list on an answer that is no list', { families: ['Noto Sans'] }, BUILTIN_FONT_FAMILIES],
    ['skips entries that are no names', ['Noto Sans', 7, null], [...BUILTIN_FONT_FAMILIES, 'Noto Sans']],
  ])('inside the framework %s', async (_name, answer, expected) => {
    bridge.invoke.mockResolvedValue(answer);
    loadFontFamilies(true);
    expect(bridge.invoke).toHaveBeenCalledWith('list_system_fonts');
    await settle();
    expect(fonts()).toEqual(expected);
  });

  it('logs a failed system font list at debug level and keeps the list', async () => {
    bridge.invoke.mockRejectedValue('Failed to get system fonts');
    loadFontFamilies(true);
    await settle();
    expect(console.debug).toHaveBeenCalledWith('Failed to load system fonts:', 'Failed to get system fonts');
    expect(fonts()).toEqual(BUILTIN_FONT_FAMILIES);
  });
});

describe('loadHandedOverDesign', () => {
  const record = { ...getShapeDefaults('rectangle'), id: 'r1', name: 'Rectangle 1', x: 5, y: 6 };

  beforeEach(() => useDesignStore.getState().loadDesign([{ ...record, id: 'kept' }]));

  it('loads the shapes of a handed-over design', () => {
    window.labelContent = { className: 'Stage', attrs: {}, children: [{ className: 'Layer', children: [{ attrs: record }] }] };
    loadHandedOverDesign();
    expect(useDesignStore.getState().shapes.map((s) => s.id)).toEqual(['r1']);
    expect(console.log).toHaveBeenCalledWith('Successfully loaded design from Konva JSON:', 1, 'shapes');
  });

  it('takes each lone surrogate of a handed-over design as U+FFFD', () => {
    window.labelContent = [{ ...record, name: 'R\ud800', note: ['\udc00'] }];
    loadHandedOverDesign();
    expect(useDesignStore.getState().shapes).toMatchObject([{ id: 'r1', name: 'R\ufffd', note: ['\ufffd'] }]);
  });

  it('refuses a handed-over design past the bounds of a design file, and changes nothing', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let note: unknown = [];
    for (let i = 0; i < 29_000; i++) note = [note];
    window.labelContent = [{ ...record, note }];
    loadHandedOverDesign();
    const refusal = 'The design holds a value nested more than 16 levels deep. A value can be nested at most 16 levels deep.';
    expect(alerts.showErrorAlert).toHaveBeenCalledWith('Open Failed', refusal);
    expect(console.error).toHaveBeenCalledWith('Error loading design from window.labelContent:', refusal);
    expect(useDesignStore.getState().shapes.map((s) => s.id)).toEqual(['kept']);
  });

  it.each([
    ['null', null, 'window.labelContent is null, skipping design loading'],
    ['a design without shapes', { children: [] }, 'No valid shapes found in Konva JSON data'],
  ])('changes nothing for %s', (_name, content, message) => {
    window.labelContent = content;
    loadHandedOverDesign();
    expect(useDesignStore.getState().shapes.map((s) => s.id)).toEqual(['kept']);
    expect([...vi.mocked(console.log).mock.calls, ...vi.mocked(console.warn).mock.calls].flat()).toContain(message);
  });

  it('refuses a handed-over design holding a picture past its bound, and changes nothing', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const src = pngDataUrl(10_000, 10_000);
    window.labelContent = [{ ...getShapeDefaults('image'), id: 'p', name: 'Image 1', stroke: '#ff0000', src }];
    loadHandedOverDesign();
    const refusal = 'The design holds a picture of 10000 × 10000 pixels. A picture can have at most 36000000 pixels, and 10000 a side.';
    expect(alerts.showErrorAlert).toHaveBeenCalledWith('Open Failed', refusal);
    expect(useDesignStore.getState().shapes.map((s) => s.id)).toEqual(['kept']);
  });
});
