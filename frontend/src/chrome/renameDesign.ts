// The header's rename of the open design.

import { propose } from '../dialogs/save/proposedName';
import { markUnsaved, retitle } from '../store/documentState';
import { setDesignGlobals } from '../model/labelSettings';

/**
 * The name as given (the prompt trims it), each lone surrogate as U+FFFD (no save could store it);
 * nothing goes into the undo history. The save prompt offers it from now on.
 */
export function renameDesign(given: string): void {
  const name = given.toWellFormed();
  setDesignGlobals({ labelName: name });
  propose(name, { renamed: true });
  retitle();
  markUnsaved();
}
