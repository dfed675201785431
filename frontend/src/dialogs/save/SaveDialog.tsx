// The save flow's dialogs and its page-wide handle. `window.saveDialogRef.handleSave` is what the Save
// button and Ctrl+S run: a new design is first given a name in the save prompt, any other is stored at
// once. `showSavePrompt(url)` asks about unsaved changes before the page goes to `url`.

import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import {
  designGlobal,
  dispatchResetUnsavedChanges,
  forgetDesignGlobals,
  setDesignGlobals,
} from '../../model/labelSettings';
import { NamePrompt } from '../frame/NamePrompt';
import { FALLBACK_SAVE_NAME, openingProposal, propose, startProposal } from './proposedName';
import { currentSaveName, defaultLabelName, isSaveInFlight, saveDesign } from './saveDesign';
import { UnsavedChangesDialog } from './UnsavedChangesDialog';

export interface SaveDialogProps {
  /** Called with the name after each successful save. */
  onSaveSuccess?: (name: string) => void;
  /** Goes to the page the unsaved-changes prompt was asked for; without it the page's location is set. */
  onNavigateAfterSave?: (target: string) => void;
}

export default function SaveDialog({ onSaveSuccess, onNavigateAfterSave }: SaveDialogProps) {
  // The name the prompt offers (proposedName.ts): settled as the prompt opens.
  const [promptName, setPromptName] = useState(() => {
    const name = designGlobal('labelName') || FALLBACK_SAVE_NAME;
    startProposal(name);
    return name;
  });
  const [promptOpen, setPromptOpen] = useState(false);
  const [unsavedOpen, setUnsavedOpen] = useState(false);
  // The page to go to once the unsaved-changes question is answered.
  const target = useRef<string | null>(null);

  // The handle lives as long as the component and must see the latest state and callbacks.
  const latest = useRef({ onSaveSuccess, onNavigateAfterSave });
  useLayoutEffect(() => {
    latest.current = { onSaveSuccess, onNavigateAfterSave };
  });

  const [flow] = useState(() => {
    const f = {
      navigate() {
        const url = target.current;
        if (url === null) return;
        const go = latest.current.onNavigateAfterSave;
        if (go) go(url);
        else window.location.href = url;
      },

      /** Saves; resolves true when stored, false when another save was still under way. */
      async save(name: string): Promise<boolean> {
        const stored = await saveDesign(name);
        if (stored) latest.current.onSaveSuccess?.(name);
        return stored;
      },

      openNamePrompt() {
        setPromptName(openingProposal(defaultLabelName));
        setPromptOpen(true);
      },

      async handleSave(): Promise<void> {
        if (isSaveInFlight()) return;
        if (designGlobal('isNewDesign') === true) {
          f.openNamePrompt();
          return;
        }
        // A failure has been shown as "Save Failed"; nothing else follows from it here.
        await f.save(currentSaveName()).catch(() => {});
      },

      showSavePrompt(url: string) {
        target.current = url;
        setUnsavedOpen(true);
      },

      confirmName(name: string) {
        propose(name, { renamed: false });
        setPromptName(name);
        f
          .save(name)
          .then((stored) => stored && f.navigate())
          .catch((failure) => console.error('Save and navigate after name input failed:', failure));
      },

      dontSave() {
        setUnsavedOpen(false);
        dispatchResetUnsavedChanges();
        f.navigate();
      },

      cancelLeaving() {
        setUnsavedOpen(false);
        target.current = null;
      },

      saveAndContinue() {
        setUnsavedOpen(false);
        if (designGlobal('isNewDesign') === true) {
          f.openNamePrompt();
          return;
        }
        f
          .save(currentSaveName())
          .then((stored) => {
            if (!stored) throw new Error('another save is still under way');
            f.navigate();
          })
          .catch((failure) => {
            console.error('Save and navigate failed:', failure);
            setUnsavedOpen(true);
          });
      },
    };
    return f;
  });

  useEffect(() => {
    setDesignGlobals({ saveDialogRef: { handleSave: flow.handleSave, showSavePrompt: flow.showSavePrompt } });
    return () => {
      forgetDesignGlobals('saveDialogRef');
    };
  }, [flow]);

  const f = flow;
  return (
    <>
      <NamePrompt
        isOpen={promptOpen}
        onClose={() => setPromptOpen(false)}
        onConfirm={f.confirmName}
        title="Save New Design"
        label="Design Name"
        placeholder="Enter design name"
        initialValue={promptName}
        confirmButtonText="Save"
        cancelButtonText="Cancel"
      />
      <UnsavedChangesDialog
        isOpen={unsavedOpen}
        onDontSave={f.dontSave}
        onCancel={f.cancelLeaving}
        onDismiss={() => setUnsavedOpen(false)}
        onSaveAndContinue={f.saveAndContinue}
      />
    </>
  );
}
