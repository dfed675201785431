// "Unsaved Changes": asked before the page leaves while the design has changes, with three answers.

import { TriangleAlert } from 'lucide-react';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, dialogButton } from '../frame/Dialog';

export interface UnsavedChangesDialogProps {
  isOpen: boolean;
  onDontSave: () => void;
  /** "Cancel" and the close button: the pending page is forgotten. */
  onCancel: () => void;
  /** Escape: the dialog goes, the pending page stays. */
  onDismiss: () => void;
  onSaveAndContinue: () => void;
}

export function UnsavedChangesDialog({ isOpen, onDontSave, onCancel, onDismiss, onSaveAndContinue }: UnsavedChangesDialogProps) {
  return (
    <Dialog open={isOpen} onOpenChange={(open) => !open && onDismiss()}>
      <DialogContent className="w-[500px] max-w-[calc(100vw-2rem)]" onClose={onCancel}>
        <DialogHeader>
          <div className="flex items-center gap-3">
            <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-orange-100 text-orange-500">
              <TriangleAlert size={20} />
            </span>
            <DialogTitle>Unsaved Changes</DialogTitle>
          </div>
        </DialogHeader>
        <p className="mt-4 text-sm text-gray-600">Would you like to save your current design before leaving?</p>
        <DialogFooter className="mt-6">
          <button type="button" className={dialogButton.secondary} onClick={onDontSave}>
            Don&apos;t Save
          </button>
          <button type="button" className={dialogButton.secondary} onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className={dialogButton.primary} onClick={onSaveAndContinue}>
            Save &amp; Continue
          </button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
