// A titled, foldable group of controls (the properties panel's blocks). Its content is not built at
// all while folded, and each showing of the section starts again from `defaultOpen`.

import { ChevronDown } from 'lucide-react';
import { useId, useState, type ReactNode } from 'react';
import { cx } from './classes';

export interface CollapsibleSectionProps {
  /** The header's text. */
  title: string;
  /** Whether the section starts open; default true. */
  defaultOpen?: boolean;
  children?: ReactNode;
}

export function CollapsibleSection({ title, defaultOpen = true, children }: CollapsibleSectionProps) {
  const [open, setOpen] = useState(defaultOpen);
  const contentId = useId();
  return (
    <section className="mb-4">
      <button
        type="button"
        aria-expanded={open}
        aria-controls={open ? contentId : undefined}
        className="flex w-full cursor-pointer items-center gap-2 text-left"
        onClick={() => setOpen((o) => !o)}
      >
        <span className="flex-1 text-sm font-medium text-gray-900">{title}</span>
        <ChevronDown
          size={16}
          className={cx('shrink-0 text-gray-500 transition-transform duration-300 ease-in-out', open && 'rotate-180')}
        />
      </button>
      {open && (
        <div id={contentId} className="mt-3">
          {children}
        </div>
      )}
    </section>
  );
}
