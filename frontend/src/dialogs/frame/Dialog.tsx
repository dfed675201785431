// The modal dialog frame: a dimmed overlay and a centred white panel, shown at once when opened and
// removed at once when closed (no transitions). The caller owns the open flag; the frame only reports
// Escape through `onOpenChange(false)`. A click beside the panel does nothing.
//
//   <Dialog open={isOpen} onOpenChange={(open) => !open && onClose()}>
//     <DialogContent className="w-[480px]" onClose={onClose}>
//       <DialogHeader><DialogTitle>Print</DialogTitle></DialogHeader>
//       …
//       <DialogFooter><button className={dialogButton.secondary}>Cancel</button>…</DialogFooter>
//     </DialogContent>
//   </Dialog>
//
// Dialogs are drawn into the page body, outside the calling view, so that no window-drag region, clipping
// or stacking context of the caller reaches them. While several are open, Escape closes the newest only,
// and never the dialog under an alert: Escape there belongs to the alert.

import { X } from 'lucide-react';
import {
  Children,
  createContext,
  isValidElement,
  useContext,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { createPortal } from 'react-dom';
import { cx } from '../../controls/classes';
import { isModalAlertShown } from './alerts';

export interface DialogProps {
  /** Whether the dialog is shown. */
  open: boolean;
  /** Called with false when the user asks to close (Escape); the caller then sets `open` to false. */
  onOpenChange: (open: boolean) => void;
  /** Usually one `DialogContent`; anything else is centred in a full-window layer above the overlay. */
  children?: ReactNode;
}

export interface DialogPartProps {
  /** Classes added to the part's own. */
  className?: string;
  children?: ReactNode;
}

export interface DialogContentProps extends DialogPartProps {
  /** When given, a round "x" button in the panel's top-right corner calls it. */
  onClose?: () => void;
}

/** Button looks shared by the dialogs' footers. */
export const dialogButton = {
  primary:
    'h-10 rounded-lg bg-[#0a84ff] px-4 text-sm font-medium text-white hover:bg-[#0077ed] disabled:cursor-not-allowed disabled:opacity-50 disabled:hover:bg-[#0a84ff]',
  secondary:
    'h-10 rounded-lg border border-gray-300 bg-white px-4 text-sm font-medium text-gray-700 hover:bg-gray-100 disabled:cursor-not-allowed disabled:opacity-50',
} as const;

// Open dialogs, oldest first: Escape goes to the last one.
const openDialogs: symbol[] = [];

function isEscapeForAlert(event: KeyboardEvent): boolean {
  const inAlert = event.target instanceof Element && event.target.closest('.swal2-container') !== null;
  return inAlert || isModalAlertShown();
}

const TitleIdContext = createContext<string | undefined>(undefined);

export function Dialog({ open, onOpenChange, children }: DialogProps) {
  if (!open) return null;
  return <OpenDialog onOpenChange={onOpenChange}>{children}</OpenDialog>;
}

function OpenDialog({ onOpenChange, children }: Omit<DialogProps, 'open'>) {
  // Taken while rendering, before a field inside takes the focus: where the focus goes back on closing.
  const [opener] = useState(() => (document.activeElement instanceof HTMLElement ? document.activeElement : null));
  const layer = useRef<HTMLDivElement>(null);
  const onOpenChangeRef = useRef(onOpenChange);
  useLayoutEffect(() => {
    onOpenChangeRef.current = onOpenChange;
  });

  useEffect(() => {
    const token = Symbol('dialog');
    openDialogs.push(token);
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || openDialogs[openDialogs.length - 1] !== token) return;
      if (isEscapeForAlert(event)) return;
      onOpenChangeRef.current(false);
    };
    document.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      openDialogs.splice(openDialogs.indexOf(token), 1);
    };
  }, []);

  // The keyboard moves into the dialog (unless a field inside already took it) and back on closing.
  useEffect(() => {
    const root = layer.current;
    if (root && !root.contains(document.activeElement)) {
      root.querySelector<HTMLElement>('[data-dialog-panel]')?.focus({ preventScroll: true });
    }
    return () => {
      const active = document.activeElement;
      const focusLeftWithDialog = active === null || active === document.body || (root?.contains(active) ?? false);
      if (opener?.isConnected && focusLeftWithDialog) opener.focus({ preventScroll: true });
    };
  }, [opener]);

  const items = Children.toArray(children);
  const isPanel = items.length === 1 && isValidElement(items[0]) && items[0].type === DialogContent;
  return createPortal(
    <div ref={layer} className="contents">
      <DialogOverlay />
      {isPanel ? children : <div className="fixed inset-0 z-50 flex items-center justify-center">{children}</div>}
    </div>,
    document.body,
  );
}

/** The dimmed layer over the whole window. */
export function DialogOverlay({ className }: Pick<DialogPartProps, 'className'>) {
  return <div aria-hidden="true" className={cx('fixed inset-0 z-40 bg-[rgba(0,0,0,0.5)]', className)} />;
}

/** A full-window layer above the overlay with the white panel centred in it; the panel is as wide as its content. */
export function DialogContent({ className, children, onClose }: DialogContentProps) {
  const titleId = useId();
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        data-dialog-panel=""
        className={cx('relative max-h-[calc(100vh-2rem)] overflow-y-auto rounded-lg bg-white p-6 shadow-lg outline-none', className)}
      >
        <TitleIdContext.Provider value={titleId}>{children}</TitleIdContext.Provider>
        {onClose && (
          <button
            type="button"
            aria-label="Close"
            className="absolute right-2 top-2 flex items-center justify-center rounded-full p-1 text-gray-500 hover:bg-gray-100 hover:text-gray-800"
            onClick={onClose}
          >
            <X size={24} />
          </button>
        )}
      </div>
    </div>
  );
}

/** A column with 6 px gaps; text centred on narrow windows, left-aligned from 640 px up. */
export function DialogHeader({ className, children }: DialogPartProps) {
  return <div className={cx('flex flex-col gap-1.5 text-center sm:text-left', className)}>{children}</div>;
}

/** A row of buttons aligned to the right with 12 px gaps. */
export function DialogFooter({ className, children }: DialogPartProps) {
  return <div className={cx('flex flex-row justify-end gap-3', className)}>{children}</div>;
}

/** The dialog's heading (level 3, 18 px semi-bold); names the panel for assistive technology. */
export function DialogTitle({ className, children }: DialogPartProps) {
  const id = useContext(TitleIdContext);
  return (
    <h3 id={id} className={cx('text-lg font-semibold leading-none tracking-tight', className)}>
      {children}
    </h3>
  );
}
