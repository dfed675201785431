// A number field over a stored value that its view rounds for showing (the panels, the print dialog).
// While the user types, the field shows the typed text, not the stored value read back (which would
// turn "0" into the smallest size or drop a trailing zero mid-number); on leaving it shows the stored
// value again, and so it does as soon as the stored value changes by other means (an undo, the
// canvas), and when the text was refused. Text the browser cannot read as a number yet ("-", "1e") is
// kept on screen and writes nothing.

import { useRef, useState } from 'react';
import { Input, type InputProps } from './Input';

export interface DraftNumberInputProps extends Omit<InputProps, 'type' | 'value' | 'onChange'> {
  /** The stored value as shown. */
  value: number;
  /**
   * Called with each typed or stepped text that reads as a number or is empty; false when the text was
   * refused, so that the field shows the stored value again.
   */
  onText: (text: string) => boolean | void;
}

interface Draft {
  text: string;
}

export function DraftNumberInput({ value, onText, onBlur, ...rest }: DraftNumberInputProps) {
  const [draft, setDraft] = useState<Draft | null>(null);
  // The stored value as it was right after a draft was typed: the draft stands while it stays so.
  const typedOver = useRef<{ draft: Draft; value: number } | null>(null);
  const field = useRef<HTMLInputElement>(null);
  if (draft && typedOver.current?.draft !== draft) typedOver.current = { draft, value };
  const shown = draft && typedOver.current?.value === value ? draft.text : value;
  return (
    <Input
      {...rest}
      ref={field}
      type="number"
      value={shown}
      onChange={(event) => {
        // The step buttons hand over a made-up event: their value is the stored one stepped, no draft.
        setDraft(event.target === field.current ? { text: event.target.value } : null);
        if (event.target.validity?.badInput) return;
        if (onText(event.target.value) === false) setDraft(null);
      }}
      onBlur={(event) => {
        setDraft(null);
        onBlur?.(event);
      }}
    />
  );
}
