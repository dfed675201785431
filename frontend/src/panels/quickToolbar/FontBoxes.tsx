// The quick toolbar's font family and font size boxes: a text field with a drop-down list beside it.
// The family is written as typed, unchecked; a size only when it is a positive whole number.

import { ChevronDown } from 'lucide-react';
import type { CSSProperties, ReactNode } from 'react';
import { Input } from '../../controls/Input';
import { cx } from '../../controls/classes';
import type { FontFields } from '../../model/shapes';
import { useEditorUiStore } from '../../store/editorUiStore';
import { writeSelected } from '../selection';
import { fontSizeFromText, fontSizePresets } from './toolbarModel';

export type FontList = 'font-family' | 'font-size';

interface FontBoxesProps {
  representative: Partial<FontFields>;
  openList: FontList | null;
  onOpenList: (list: FontList | null) => void;
}

function DropDownBox({
  title,
  open,
  onToggle,
  field,
  children,
}: {
  title: string;
  open: boolean;
  onToggle: () => void;
  field: ReactNode;
  children: ReactNode;
}) {
  return (
    <div className="relative flex items-center">
      {field}
      <button
        type="button"
        title={title}
        aria-label={title}
        aria-haspopup="listbox"
        aria-expanded={open}
        className="ml-0.5 flex h-8 w-6 items-center justify-center rounded text-gray-500 hover:bg-gray-100"
        onClick={(event) => {
          // Not passed on, or the page's close-on-click would close the list this opens.
          event.stopPropagation();
          onToggle();
        }}
      >
        <ChevronDown size={14} className={cx(open && 'rotate-180')} />
      </button>
      {open && (
        <ul
          role="listbox"
          aria-label={title}
          className="absolute left-0 top-full z-50 mt-1 max-h-60 min-w-full overflow-y-auto rounded-lg border border-gray-200 bg-white py-1 shadow-lg"
        >
          {children}
        </ul>
      )}
    </div>
  );
}

function ListEntry({ label, style, onPick }: { label: string; style?: CSSProperties; onPick: () => void }) {
  return (
    <li role="option" aria-selected={false} className="cursor-pointer whitespace-nowrap px-3 py-1.5 text-sm hover:bg-gray-100" style={style} onClick={onPick}>
      {label}
    </li>
  );
}

export function FontBoxes({ representative, openList, onOpenList }: FontBoxesProps) {
  const fontFamilies = useEditorUiStore((s) => s.fontFamilies);
  const toggle = (list: FontList) => onOpenList(openList === list ? null : list);
  const pick = (fields: Partial<FontFields>) => {
    writeSelected(fields);
    onOpenList(null);
  };
  return (
    <div className="flex items-center gap-2">
      <DropDownBox
        title="Font Family"
        open={openList === 'font-family'}
        onToggle={() => toggle('font-family')}
        field={
          <Input
            title="Font Family"
            className="h-8 w-24 px-2"
            value={String(representative.fontFamily ?? '')}
            onChange={(event) => writeSelected({ fontFamily: event.target.value })}
          />
        }
      >
        {fontFamilies.map((family) => (
          <ListEntry key={family} label={family} style={{ fontFamily: family }} onPick={() => pick({ fontFamily: family })} />
        ))}
      </DropDownBox>
      <DropDownBox
        title="Font Size"
        open={openList === 'font-size'}
        onToggle={() => toggle('font-size')}
        field={
          <Input
            title="Font Size"
            inputMode="numeric"
            className="h-8 w-16 px-2"
            value={String(representative.fontSize ?? '')}
            onChange={(event) => {
              const size = fontSizeFromText(event.target.value);
              if (size !== null) writeSelected({ fontSize: size });
            }}
          />
        }
      >
        {fontSizePresets.map((size) => (
          <ListEntry key={size} label={String(size)} onPick={() => pick({ fontSize: size })} />
        ))}
      </DropDownBox>
    </div>
  );
}
