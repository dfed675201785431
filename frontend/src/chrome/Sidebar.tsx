// The tool column at the left edge: the library, new text, path text, barcode and QR code shapes, the
// shape gallery, image import, the layer list, About and the user guide. Each entry's label is its
// tooltip; the column shows no text under its icons.

import {
  Barcode,
  CircleQuestionMark,
  FolderOpen,
  Image,
  Layers,
  QrCode,
  SplinePointer,
  Square,
  Type,
  type LucideIcon,
} from 'lucide-react';
import { useRef, type ChangeEvent, type ReactNode } from 'react';
import { actionLabel, runAction, type ActionId } from '../actions/editorActions';
import { useEditorUiStore } from '../store/editorUiStore';

function Entry({ label, icon: Icon, onClick }: { label: string; icon: LucideIcon; onClick: () => void }) {
  return (
    <button type="button" className="sidebar-icon shrink-0" title={label} aria-label={label} onClick={onClick}>
      <Icon size={24} />
    </button>
  );
}

function ActionEntry({ action, icon }: { action: ActionId; icon: LucideIcon }) {
  return <Entry label={actionLabel(action)} icon={icon} onClick={() => runAction(action, 'sidebar')} />;
}

/** The headed sections between the About button and the bottom group; Media adds the image entry. */
const SECTIONS: readonly { name: string; entries: readonly [ActionId, LucideIcon][] }[] = [
  { name: 'File', entries: [['openLibrary', FolderOpen]] },
  { name: 'Text', entries: [['addText', Type], ['addPathText', SplinePointer]] },
  { name: 'Data', entries: [['addBarcode', Barcode], ['addQrCode', QrCode]] },
  { name: 'Shapes', entries: [['openShapeGallery', Square]] },
  { name: 'Media', entries: [] },
  { name: 'Layer', entries: [['showLayers', Layers]] },
];

function Section({ name, children }: { name: string; children: ReactNode }) {
  return (
    <section className="mt-3 flex shrink-0 flex-col items-center gap-1" aria-label={name}>
      <span className="sidebar-section-label">{name}</span>
      {children}
    </section>
  );
}

export default function Sidebar() {
  const fileInput = useRef<HTMLInputElement>(null);

  // Emptied at once, so that choosing the same file again is a new choice.
  const onImageChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (file) useEditorUiStore.getState().openImageProcessing(file);
  };

  return (
    <aside className="app-sidebar overflow-y-auto">
      <button
        type="button"
        className="flex h-12 w-12 shrink-0 items-center justify-center rounded-xl bg-white shadow-sm transition-shadow hover:shadow-md"
        title={actionLabel('openAbout')}
        aria-label={actionLabel('openAbout')}
        onClick={() => runAction('openAbout', 'sidebar')}
      >
        <img src="/icon.png" alt="Logo" width={32} height={32} />
      </button>
      {SECTIONS.map(({ name, entries }) => (
        <Section key={name} name={name}>
          {entries.map(([action, icon]) => (
            <ActionEntry key={action} action={action} icon={icon} />
          ))}
          {name === 'Media' && (
            <>
              <Entry label="Add Image" icon={Image} onClick={() => fileInput.current?.click()} />
              <input ref={fileInput} type="file" accept="image/*" className="hidden" onChange={onImageChosen} />
            </>
          )}
        </Section>
      ))}
      <div className="mt-auto flex flex-col items-center pt-3">
        <ActionEntry action="openShortcutsHelp" icon={CircleQuestionMark} />
      </div>
    </aside>
  );
}
