// The export dialog: format, resolution and background, then one export through the save dialog.
// Neither Escape nor a click beside the panel closes it. Mounted once with the workspace, so its
// choices live on between showings; they are stored only after a successful export.

import { FileCode, FileImage, FileText, type LucideIcon } from 'lucide-react';
import { useRef, useState, type ReactNode } from 'react';
import { ChoiceCard } from '../../controls/ChoiceCard';
import { cx } from '../../controls/classes';
import { Switch } from '../../controls/Switch';
import { readStoredSettings, writeStoredSettings } from '../../model/storedSettings';
import { Dialog, dialogButton } from '../frame/Dialog';
import { DialogPanel, ignoreEscape } from '../frame/DialogPanel';
import { showErrorAlert, showSuccessToast } from '../frame/alerts';
import { ExportRefusal, exportDesign } from './exportDesign';
import {
  EXPORT_SETTINGS,
  successMessage,
  usableExportSettings,
  type ExportDpi,
  type ExportFormat,
  type ExportSettings,
} from './exportFile';

export interface ExportDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

const FORMAT_CHOICES: { value: ExportFormat; Icon: LucideIcon; title: string; description: string; tint: string }[] = [
  {
    value: 'png',
    Icon: FileImage,
    title: 'PNG Image',
    description: 'High quality raster image, perfect for digital use and web display',
    tint: 'bg-emerald-50 text-emerald-600',
  },
  {
    value: 'pdf',
    Icon: FileText,
    title: 'PDF Document',
    description: 'Vector-based format, ideal for printing and professional documents',
    tint: 'bg-rose-50 text-rose-600',
  },
  {
    value: 'json',
    Icon: FileCode,
    title: 'JSON Data',
    description: 'Json format data, perfect for importing and further editing',
    tint: 'bg-amber-50 text-amber-600',
  },
];

const DPI_CHOICES: { value: ExportDpi; title: string; description: string }[] = [
  { value: 203, title: '203 DPI', description: 'Standard thermal printer' },
  { value: 300, title: '300 DPI', description: 'High quality printing' },
  { value: 600, title: '600 DPI', description: 'Professional quality' },
];

const CARD = 'flex-col items-start gap-2';

function Section({ title, id, children }: { title: string; id: string; children: ReactNode }) {
  return (
    <section aria-labelledby={id} className="space-y-3">
      <h4 id={id} className="text-sm font-semibold text-gray-900">
        {title}
      </h4>
      {children}
    </section>
  );
}

export default function ExportDialog({ isOpen, onClose }: ExportDialogProps) {
  const [settings, setSettings] = useState<ExportSettings>(() => usableExportSettings(readStoredSettings(EXPORT_SETTINGS)));
  const [exporting, setExporting] = useState(false);
  // The flag itself, for a second press that arrives before the disabled button is drawn.
  const running = useRef(false);

  if (!isOpen) return null;

  const choose = (change: Partial<ExportSettings>) => setSettings((current) => ({ ...current, ...change }));

  const onExport = async () => {
    if (running.current) return;
    running.current = true;
    setExporting(true);
    const chosen = settings;
    try {
      if (await exportDesign(chosen)) {
        writeStoredSettings(EXPORT_SETTINGS, chosen);
        showSuccessToast(successMessage(chosen));
        onClose();
      }
    } catch (error) {
      console.error('Export error:', error);
      // A file its import would refuse says why: trying again would not help.
      showErrorAlert('Export Failed', error instanceof ExportRefusal ? error.message : 'Failed to export design! Please try again.');
    } finally {
      running.current = false;
      setExporting(false);
    }
  };

  const footer = (
    <>
      <button type="button" className={dialogButton.secondary} onClick={onClose}>
        Cancel
      </button>
      <button type="button" className={dialogButton.primary} disabled={exporting} onClick={onExport}>
        {exporting ? 'Exporting...' : 'Export'}
      </button>
    </>
  );

  return (
    <Dialog open onOpenChange={ignoreEscape}>
      <DialogPanel
        title="Export Design"
        titleId="export-dialog-title"
        onClose={onClose}
        className="w-[750px]"
        bodyClassName="space-y-6"
        footer={footer}
      >
        <Section title="Export Format" id="export-format">
          <div role="radiogroup" aria-labelledby="export-format" className="flex gap-3">
            {FORMAT_CHOICES.map(({ value, Icon, title, description, tint }) => (
              <ChoiceCard key={value} className={CARD} chosen={settings.format === value} onChoose={() => choose({ format: value })}>
                <span className={cx('flex h-12 w-12 items-center justify-center rounded-lg', tint)}>
                  <Icon size={32} />
                </span>
                <span className="text-sm font-semibold text-gray-900">{title}</span>
                <span className="text-xs leading-snug text-gray-500">{description}</span>
              </ChoiceCard>
            ))}
          </div>
        </Section>

        <Section title="Printer DPI" id="export-dpi">
          <div role="radiogroup" aria-labelledby="export-dpi" className="flex gap-3">
            {DPI_CHOICES.map(({ value, title, description }) => (
              <ChoiceCard key={value} className={CARD} chosen={settings.dpi === value} onChoose={() => choose({ dpi: value })}>
                <span className="text-sm font-semibold text-gray-900">{title}</span>
                <span className="text-xs text-gray-500">{description}</span>
              </ChoiceCard>
            ))}
          </div>
        </Section>

        <div className="flex items-center justify-between rounded-xl border border-gray-200 px-4 py-3">
          <label htmlFor="export-background" className="text-sm font-semibold text-gray-900">
            Include Background
          </label>
          <Switch
            id="export-background"
            checked={settings.includeBackground}
            onChange={(includeBackground) => choose({ includeBackground })}
          />
        </div>
      </DialogPanel>
    </Dialog>
  );
}
