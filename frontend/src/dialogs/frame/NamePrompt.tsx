// A one-field dialog that asks for a name (the header's rename, the save flow). It hands over the name
// trimmed, and never a blank one: while the trimmed text is empty, Save is disabled and Enter does nothing.
// Every opening starts from `initialValue`, not from text typed and abandoned before.

import { useState, type KeyboardEvent } from 'react';
import { Input } from '../../controls/Input';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, dialogButton } from './Dialog';

export interface NamePromptProps {
  /** Whether the prompt is shown. */
  isOpen: boolean;
  /** Called when the prompt closes without a name, and after `onConfirm`. */
  onClose: () => void;
  /** Called with the confirmed name, trimmed. */
  onConfirm: (name: string) => void;
  /** Heading; default "Enter Name". */
  title?: string;
  /** Caption above the field; default "Name". */
  label?: string;
  /** Hint inside the empty field; default "Enter name". */
  placeholder?: string;
  /** Text the field starts with on every opening; default empty. */
  initialValue?: string;
  /** Default "Save". */
  confirmButtonText?: string;
  /** Default "Cancel". */
  cancelButtonText?: string;
}

export function NamePrompt({
  isOpen,
  onClose,
  onConfirm,
  title = 'Enter Name',
  label = 'Name',
  placeholder = 'Enter name',
  initialValue = '',
  confirmButtonText = 'Save',
  cancelButtonText = 'Cancel',
}: NamePromptProps) {
  const [text, setText] = useState(initialValue);
  // The field goes back to initialValue whenever the prompt opens or initialValue changes.
  const [shownFor, setShownFor] = useState({ isOpen, initialValue });
  if (shownFor.isOpen !== isOpen || shownFor.initialValue !== initialValue) {
    setShownFor({ isOpen, initialValue });
    if (isOpen) setText(initialValue);
  }

  const name = text.trim();
  const confirm = () => {
    if (name === '') return;
    onConfirm(name);
    onClose();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      confirm();
    } else if (event.key === 'Escape') {
      // Handled here, so the frame's own Escape does not close the prompt a second time.
      event.preventDefault();
      event.stopPropagation();
      onClose();
    }
  };

  return (
    <Dialog open={isOpen} onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="w-[500px] max-w-[calc(100vw-2rem)]" onClose={onClose}>
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
        </DialogHeader>
        <div className="mt-5 flex flex-col gap-2">
          <label htmlFor="nameInput" className="text-sm font-medium text-gray-700">
            {label}
          </label>
          <Input
            id="nameInput"
            autoFocus
            autoComplete="off"
            spellCheck={false}
            placeholder={placeholder}
            value={text}
            onChange={(event) => setText(event.target.value)}
            onKeyDown={onKeyDown}
          />
        </div>
        <DialogFooter className="mt-6">
          <button type="button" className={dialogButton.secondary} onClick={onClose}>
            {cancelButtonText}
          </button>
          <button type="button" className={dialogButton.primary} disabled={name === ''} onClick={confirm}>
            {confirmButtonText}
          </button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
