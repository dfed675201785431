// A dialog panel with a header row (title and close button), a scrolling body and an optional footer
// row, for dialogs that are closed only by their own buttons. Goes inside `Dialog` in place of
// `DialogContent`; pass `ignoreEscape` as the dialog's `onOpenChange` so that Escape leaves it open.
//
//   <Dialog open={isOpen} onOpenChange={ignoreEscape}>
//     <DialogPanel title="User Guide" onClose={onClose} className="w-[800px]">…</DialogPanel>
//   </Dialog>

import { X } from 'lucide-react';
import { useId, type ReactNode } from 'react';
import { cx } from '../../controls/classes';

/** For `Dialog`'s `onOpenChange`: the panel's buttons are its only way out. */
export function ignoreEscape(): void {}

export interface DialogPanelProps {
  title: string;
  /** Replaces the title's look (18 px semi-bold). */
  titleClassName?: string;
  /** A fixed id for the title, for finders outside the page (end-to-end scripts); a generated one otherwise. */
  titleId?: string;
  onClose: () => void;
  /** Width classes and the like, added to the panel's own (at most 90 % of the window either way). */
  className?: string;
  /** Added to the body's own (a scrolling column with 24 × 20 px padding). */
  bodyClassName?: string;
  footer?: ReactNode;
  /** Replaces the footer's arrangement (right-aligned, 12 px gaps); its border and padding stay. */
  footerClassName?: string;
  children?: ReactNode;
}

/** The panel element itself: a modal dialog named by `titleId`, which takes the keyboard when it opens. */
export function ModalPanel({ titleId, className, children }: { titleId: string; className?: string; children?: ReactNode }) {
  return (
    <div role="dialog" aria-modal="true" aria-labelledby={titleId} tabIndex={-1} data-dialog-panel="" className={cx('outline-none', className)}>
      {children}
    </div>
  );
}

/** The round "x" button of a panel, named "Close" for assistive technology. */
export function CloseButton({ onClose, size = 24, className }: { onClose: () => void; size?: number; className?: string }) {
  return (
    <button
      type="button"
      aria-label="Close"
      onClick={onClose}
      className={cx('rounded-full p-1 text-gray-500 hover:bg-gray-100 hover:text-gray-800', className)}
    >
      <X size={size} />
    </button>
  );
}

export function DialogPanel({
  title,
  titleClassName,
  titleId: fixedTitleId,
  onClose,
  className,
  bodyClassName,
  footer,
  footerClassName,
  children,
}: DialogPanelProps) {
  const generatedTitleId = useId();
  const titleId = fixedTitleId ?? generatedTitleId;
  return (
    <ModalPanel
      titleId={titleId}
      className={cx('flex max-h-[90vh] max-w-[90vw] flex-col overflow-hidden rounded-xl bg-white shadow-2xl', className)}
    >
      <div className="flex shrink-0 items-center justify-between border-b border-gray-200 px-6 py-4">
        <h3 id={titleId} className={titleClassName ?? 'text-lg font-semibold text-gray-900'}>
          {title}
        </h3>
        <CloseButton onClose={onClose} />
      </div>
      <div className={cx('min-h-0 flex-1 overflow-y-auto px-6 py-5', bodyClassName)}>{children}</div>
      {footer && (
        <div className={cx('flex shrink-0 border-t border-gray-200 px-6 py-4', footerClassName ?? 'justify-end gap-3')}>{footer}</div>
      )}
    </ModalPanel>
  );
}
