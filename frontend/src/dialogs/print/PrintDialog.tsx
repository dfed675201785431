// The print dialog: printer, print path, resolution, copies, darkness, margins and turn, a preview of
// the label as it will print, and the request to the native side, which does all printer work.
// Mounted once with the workspace, so its settings, printer list and detected resolution live on
// between showings; the settings are stored on every change.

import { Printer, RefreshCw } from 'lucide-react';
import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { printLabelProtocol } from '../../bridge/commands';
import { cx } from '../../controls/classes';
import { DraftNumberInput } from '../../controls/DraftNumberInput';
import { Select } from '../../controls/Select';
import { Switch } from '../../controls/Switch';
import { getLabelSize } from '../../model/labelSettings';
import { readStoredSettings, writeStoredSettings } from '../../model/storedSettings';
import { useDesignStore } from '../../store/designStore';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, dialogButton } from '../frame/Dialog';
import { showErrorAlert, showSuccessToast } from '../frame/alerts';
import { generatePrintImage } from './printImage';
import {
  PRINT_DEPTH_OPTIONS,
  PRINT_SETTINGS,
  dpiChoices,
  offsetFromText,
  printImageSize,
  printPayload,
  protocolOptions,
  usablePrintSettings,
  wholeCopies,
  type PrintSettings,
} from './printSettings';
import { usePrintImage } from './usePrintImage';
import { useDetectedDpi, usePrinterList } from './usePrinters';

export interface PrintDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

function Field({ label, htmlFor, children }: { label: string; htmlFor: string; children: ReactNode }) {
  return (
    <div className="space-y-1.5">
      <label htmlFor={htmlFor} className="block text-sm font-medium text-gray-700">
        {label}
      </label>
      {children}
    </div>
  );
}

/** The rejection's text as the native side gave it; an error object's message. */
function failureText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

export default function PrintDialog({ isOpen, onClose }: PrintDialogProps) {
  const [settings, setSettings] = useState<PrintSettings>(() => usablePrintSettings(readStoredSettings(PRINT_SETTINGS)));
  const [printing, setPrinting] = useState(false);
  // The flag itself, for a second press that arrives before the disabled button is drawn.
  const printRunning = useRef(false);
  const ids = useId();
  const canvasSizePixels = useDesignStore((s) => s.canvasSizePixels);

  const choose = (change: Partial<PrintSettings>) => setSettings((current) => ({ ...current, ...change }));

  // Stored from the first start on, and again after every change.
  useEffect(() => writeStoredSettings(PRINT_SETTINGS, settings), [settings]);

  const { printers, loading, loadPrinters } = usePrinterList({
    isOpen,
    printerName: settings.printerName,
    choose: (printerName) => choose({ printerName }),
  });
  const detectedDpi = useDetectedDpi(isOpen, settings.printerName, (dpi) => choose({ dpi }));
  const { image, generating } = usePrintImage(isOpen, settings.dpi);

  if (!isOpen) return null;

  const onPrint = async () => {
    if (printRunning.current) return;
    printRunning.current = true;
    setPrinting(true);
    try {
      if (!settings.printerName) {
        showErrorAlert('Print Failed', 'Please select a printer');
        return;
      }
      const imageData = image || generatePrintImage(settings.dpi);
      if (!imageData) {
        showErrorAlert('Print Failed', 'Failed to generate print image');
        return;
      }
      const { width, height } = getLabelSize('mm');
      await printLabelProtocol(printPayload(settings, imageData, { width, height }));
      showSuccessToast('Print job sent successfully');
      onClose();
    } catch (error) {
      console.error('Print error:', error);
      showErrorAlert('Print Failed', failureText(error));
    } finally {
      printRunning.current = false;
      setPrinting(false);
    }
  };

  const field = (name: string) => `${ids}-${name}`;
  const previewSize = printImageSize(canvasSizePixels, settings.dpi);

  return (
    <Dialog open={isOpen} onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="flex max-h-[85vh] flex-col gap-5" onClose={onClose}>
        <DialogHeader>
          <DialogTitle>Print Label</DialogTitle>
        </DialogHeader>

        <div className="flex min-h-0 gap-6 overflow-y-auto">
          <div className="w-[400px] shrink-0 space-y-4">
            <Field label="Printer" htmlFor={field('printer')}>
              <div className="flex gap-2">
                <Select
                  id={field('printer')}
                  className="flex-1"
                  options={printers.map((name) => ({ value: name, label: name }))}
                  value={settings.printerName}
                  placeholder="Select Printer"
                  onChange={(printerName) => choose({ printerName })}
                />
                <button
                  type="button"
                  title="Refresh Printer List"
                  aria-label="Refresh Printer List"
                  disabled={loading}
                  onClick={() => void loadPrinters()}
                  className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg border border-gray-300 bg-white text-gray-600 hover:bg-gray-100 disabled:cursor-not-allowed disabled:opacity-50"
                >
                  <RefreshCw size={18} className={cx(loading && 'animate-spin')} />
                </button>
              </div>
            </Field>

            <Field label="Print Protocol" htmlFor={field('protocol')}>
              <Select
                id={field('protocol')}
                options={protocolOptions(navigator.userAgent)}
                value={settings.protocol}
                onChange={(protocol) => choose({ protocol })}
              />
            </Field>

            <div className="grid grid-cols-2 gap-4">
              <Field label="DPI" htmlFor={field('dpi')}>
                <Select
                  id={field('dpi')}
                  options={dpiChoices(detectedDpi).map((dpi) => ({ value: String(dpi), label: String(dpi) }))}
                  value={String(settings.dpi)}
                  disabled={detectedDpi !== null}
                  onChange={(dpi) => choose({ dpi: Number(dpi) })}
                />
              </Field>
              <Field label="Copies" htmlFor={field('copies')}>
                <DraftNumberInput
                  id={field('copies')}
                  min={1}
                  step={1}
                  value={settings.copies}
                  onText={(text) => choose({ copies: wholeCopies(text) })}
                />
              </Field>
              <Field label="Print Depth" htmlFor={field('depth')}>
                <Select
                  id={field('depth')}
                  options={PRINT_DEPTH_OPTIONS}
                  value={String(settings.printDepth)}
                  onChange={(depth) => choose({ printDepth: Number(depth) })}
                />
              </Field>
            </div>

            <div className="grid grid-cols-2 gap-4">
              <Field label="Left Margin (mm)" htmlFor={field('left')}>
                <DraftNumberInput
                  id={field('left')}
                  step={0.1}
                  value={settings.offsetX}
                  onText={(text) => choose({ offsetX: offsetFromText(text) })}
                />
              </Field>
              <Field label="Top Margin (mm)" htmlFor={field('top')}>
                <DraftNumberInput
                  id={field('top')}
                  step={0.1}
                  value={settings.offsetY}
                  onText={(text) => choose({ offsetY: offsetFromText(text) })}
                />
              </Field>
            </div>

            <div className="flex items-center justify-between rounded-lg border border-gray-200 px-4 py-3">
              <label htmlFor={field('rotate')} className="text-sm font-medium text-gray-700">
                Rotate 90°
              </label>
              <Switch id={field('rotate')} checked={settings.rotate90} onChange={(rotate90) => choose({ rotate90 })} />
            </div>
          </div>

          <div className="flex min-h-[400px] w-[350px] shrink-0 items-center justify-center rounded-lg bg-gray-100 p-3">
            {generating ? (
              <div className="flex flex-col items-center gap-3 text-sm text-gray-500">
                <RefreshCw size={24} className="animate-spin" />
                Generating Preview...
              </div>
            ) : image ? (
              <img
                src={image}
                alt="preview"
                width={previewSize.width}
                height={previewSize.height}
                className="h-auto max-h-[60vh] w-auto max-w-full border border-gray-300 bg-white object-contain shadow-sm"
              />
            ) : (
              <span className="text-sm text-gray-500">No Preview</span>
            )}
          </div>
        </div>

        <DialogFooter>
          <button type="button" className={dialogButton.secondary} onClick={onClose}>
            Cancel
          </button>
          <button
            type="button"
            className={cx(dialogButton.primary, 'flex items-center gap-2')}
            disabled={!settings.printerName || printing}
            onClick={onPrint}
          >
            <Printer size={18} />
            {printing ? 'Printing...' : 'Print'}
          </button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
