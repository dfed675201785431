// What the editor frame does once mounted: fill the font list and load a design handed over by the page.

import { listSystemFonts } from '../bridge/commands';
import { weighedShapes } from '../dialogs/library/documents';
import { showErrorAlert } from '../dialogs/frame/alerts';
import { contentEntries } from '../model/document';
import { designGlobal } from '../model/labelSettings';
import { useDesignStore } from '../store/designStore';
import { BUILTIN_FONT_FAMILIES, getInterfaceFontFamilies, useEditorUiStore } from '../store/editorUiStore';

/**
 * The interface families first, then (inside the framework) the system's, whose answer is applied
 * whenever it arrives; names already listed are skipped, so the interface families stay first.
 */
export function loadFontFamilies(native: boolean): void {
  const ui = useEditorUiStore.getState();
  try {
    const families = getInterfaceFontFamilies();
    ui.setFontFamilies(families);
    console.log('Loaded font families:', families.length);
  } catch (error) {
    console.warn('Failed to load default fonts:', error);
    ui.setFontFamilies([...BUILTIN_FONT_FAMILIES]);
  }
  if (!native) return;
  listSystemFonts().then(
    (answer) => {
      if (!Array.isArray(answer) || answer.length === 0) return;
      const names = answer.filter((name): name is string => typeof name === 'string');
      useEditorUiStore.getState().appendFontFamilies(names);
      console.log('Loaded system font families:', answer.length);
    },
    (error) => console.debug('Failed to load system fonts:', error),
  );
}

/**
 * Loads the design in `window.labelContent`, when the page set one; a design without shapes changes
 * nothing, and so does one past the bounds of a design file (weighed as the library weighs one), which
 * is refused with the reason.
 */
export function loadHandedOverDesign(): void {
  const content = designGlobal('labelContent');
  if (content === null || content === undefined) {
    console.log('window.labelContent is null, skipping design loading');
    return;
  }
  try {
    console.log('Loading design from window.labelContent (Konva JSON):', content);
    const weighed = weighedShapes(contentEntries(content), content);
    if (typeof weighed === 'string') {
      console.error('Error loading design from window.labelContent:', weighed);
      showErrorAlert('Open Failed', weighed);
      return;
    }
    const shapes = weighed.kept;
    if (shapes.length === 0) {
      console.warn('No valid shapes found in Konva JSON data');
      return;
    }
    useDesignStore.getState().loadDesign(shapes);
    console.log('Successfully loaded design from Konva JSON:', shapes.length, 'shapes');
  } catch (error) {
    console.error('Error loading design from window.labelContent:', error);
  }
}
