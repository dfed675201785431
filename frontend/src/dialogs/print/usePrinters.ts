// The print dialog's printers: the list from the print system and the chosen printer's own
// resolution. Answers that come back after a newer question are dropped.

import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { getPrinterDpi, listPrinters } from '../../bridge/commands';
import { showErrorAlert } from '../frame/alerts';
import { detectedResolution } from './printSettings';

interface PrinterListInputs {
  isOpen: boolean;
  printerName: string;
  /** Makes a printer the chosen one. */
  choose: (name: string) => void;
}

/**
 * The printer list, loaded each time the dialog is shown, when the chosen printer changes while it is
 * shown, and on `loadPrinters()`. With no printer chosen the first one listed is chosen.
 */
export function usePrinterList({ isOpen, printerName, choose }: PrinterListInputs) {
  const [printers, setPrinters] = useState<string[]>([]);
  const [loading, setLoading] = useState(false);
  const latest = useRef(0);
  const live = useRef({ printerName, choose });
  useLayoutEffect(() => {
    live.current = { printerName, choose };
  });

  const loadPrinters = useCallback(async () => {
    const request = ++latest.current;
    setLoading(true);
    try {
      const answer = await listPrinters();
      if (request !== latest.current) return;
      const names = Array.isArray(answer) ? answer.filter((name): name is string => typeof name === 'string') : [];
      setPrinters(names);
      if (names.length > 0 && live.current.printerName === '') live.current.choose(names[0]);
    } catch (error) {
      if (request !== latest.current) return;
      console.error('Failed to load printers:', error);
      showErrorAlert('Failed to Load Printers', 'Could not retrieve printer list from system');
    } finally {
      if (request === latest.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    if (isOpen) void loadPrinters();
  }, [isOpen, printerName, loadPrinters]);

  return { printers, loading, loadPrinters };
}

/**
 * The chosen printer's own resolution, asked for each time the dialog is shown and when the chosen
 * printer changes while it is shown (a name asked for already keeps its answer). A resolution found
 * is handed to `onDetected`; none (null, 0, below 0, a failure) leaves the caller's resolution alone.
 */
export function useDetectedDpi(isOpen: boolean, printerName: string, onDetected: (dpi: number) => void): number | null {
  const [detected, setDetected] = useState<number | null>(null);
  const lastAsked = useRef('');
  const live = useRef({ isOpen, printerName, onDetected });
  useLayoutEffect(() => {
    live.current = { isOpen, printerName, onDetected };
  });

  useEffect(() => {
    if (!isOpen) return;
    const name = printerName.trim();
    if (name === '') {
      setDetected(null);
      lastAsked.current = '';
      return;
    }
    if (name === lastAsked.current) return;
    lastAsked.current = name;
    // An answer for a printer no longer chosen, or for a dialog that is not shown, is dropped; the
    // name is then asked for again the next time it is chosen on a shown dialog.
    const stillWanted = () => {
      const wanted = live.current.isOpen && live.current.printerName.trim() === name;
      if (!wanted && lastAsked.current === name) lastAsked.current = '';
      return wanted;
    };
    getPrinterDpi(name).then(
      (answer) => {
        if (!stillWanted()) return;
        const dpi = detectedResolution(answer);
        setDetected(dpi);
        if (dpi !== null) live.current.onDetected(dpi);
      },
      (error) => {
        if (!stillWanted()) return;
        console.warn('Failed to auto-detect printer DPI:', error);
        setDetected(null);
      },
    );
  }, [isOpen, printerName]);

  return detected;
}
