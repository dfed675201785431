// The header's rename of the open design.

import { propose } from '../dialogs/save/proposedName';
import { markUnsaved, retitle } from '../store/documentState';
import { setDesignGlobals } from '../model/labelSettings';

/**
 * The name as given (the prompt trims it); nothing goes into the undo history. The save prompt offers
 * it from now on.
 */
export function renameDesign(name: string): void {
  setDesignGlobals({ labelName: name });
  propose(name, { renamed: true });
  retitle();
  markUnsaved();
}
