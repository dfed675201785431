// Minimise, maximise/restore and close, drawn by the page because the main window has no native frame.

import { X } from 'lucide-react';
import type { ReactNode } from 'react';
import { closeWindow, minimizeWindow, toggleMaximizeWindow } from './windowControls';

const BUTTON = 'no-drag flex h-8 w-10 items-center justify-center rounded-md text-[var(--apple-text-primary)]';

/** A 16 × 16 drawing shown at 12 × 12 px, stroked 1 px in the text colour. */
function Glyph({ children }: { children: ReactNode }) {
  return (
    <svg width={12} height={12} viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth={1} aria-hidden="true">
      {children}
    </svg>
  );
}

export interface WindowButtonsProps {
  maximized: boolean;
  /** Called with the state the maximise button asked for. */
  onMaximizedChange: (maximized: boolean) => void;
}

export default function WindowButtons({ maximized, onMaximizedChange }: WindowButtonsProps) {
  return (
    <div className="flex items-center">
      <button type="button" className={`${BUTTON} hover:bg-gray-100`} title="Minimize" aria-label="Minimize window" onClick={minimizeWindow}>
        <Glyph>
          <path d="M3.5 7.5 H12.5" />
        </Glyph>
      </button>
      <button
        type="button"
        className={`${BUTTON} hover:bg-gray-100`}
        title={maximized ? 'Restore' : 'Maximize'}
        aria-label="Maximize window"
        data-maximized={maximized}
        onClick={async () => {
          const asked = await toggleMaximizeWindow();
          if (asked !== undefined) onMaximizedChange(asked);
        }}
      >
        <Glyph>
          {maximized ? (
            <>
              <path d="M5.5 5.5 V3.5 H12.5 V10.5 H10.5" />
              <rect x={3.5} y={5.5} width={7} height={7} />
            </>
          ) : (
            <rect x={3.5} y={3.5} width={9} height={9} />
          )}
        </Glyph>
      </button>
      <button
        type="button"
        className={`${BUTTON} hover:bg-[#dc2626] hover:text-white`}
        title="Close"
        aria-label="Close window"
        onClick={closeWindow}
      >
        <X size={14} />
      </button>
    </div>
  );
}
