// The About dialog: logo, name, version and features, and the product's address, which opens in the
// default web browser (in a new window of the page when there is no native side to ask). Only its
// close button closes it.

import { useId } from 'react';
import { openUrlInBrowser } from '../../bridge/commands';
import { Dialog } from '../frame/Dialog';
import { CloseButton, ignoreEscape, ModalPanel } from '../frame/DialogPanel';

export interface AboutDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

export const PRODUCT_URL = 'https://tiklon.app';
const PRODUCT_DOMAIN = 'tiklon.app';

const FEATURES = [
  'Design custom labels easily',
  'Support multiple shape types',
  'Print labels directly',
  'Export to various formats',
];

/** Through the native opener; when that fails (no native side, no browser), a new window of the page. */
export async function openProductPage(): Promise<void> {
  try {
    await openUrlInBrowser(PRODUCT_URL);
  } catch {
    window.open(PRODUCT_URL, '_blank', 'noopener,noreferrer');
  }
}

export default function AboutDialog({ isOpen, onClose }: AboutDialogProps) {
  const titleId = useId();
  if (!isOpen) return null;
  return (
    <Dialog open onOpenChange={ignoreEscape}>
      <ModalPanel
        titleId={titleId}
        className="relative w-full max-w-md rounded-xl bg-white p-6 text-gray-900 shadow-2xl dark:bg-gray-800 dark:text-gray-100"
      >
        <CloseButton
          onClose={onClose}
          size={20}
          className="absolute right-3 top-3 dark:text-gray-400 dark:hover:bg-gray-700 dark:hover:text-gray-100"
        />
        <div className="flex flex-col items-center text-center">
          <img src="/logo.png" alt="Logo" className="h-20 w-20 object-contain" />
          <h2 id={titleId} className="mt-3 text-2xl font-bold">
            Tiklon
          </h2>
          <p className="text-sm text-gray-500 dark:text-gray-400">Version 1.1.0</p>
        </div>
        <div className="mt-5">
          <p className="text-sm font-semibold">Features:</p>
          <ul className="mt-1 list-disc space-y-0.5 pl-5 text-sm text-gray-700 dark:text-gray-300">
            {FEATURES.map((feature) => (
              <li key={feature}>{feature}</li>
            ))}
          </ul>
        </div>
        <div className="mt-5 border-t border-gray-200 pt-4 text-center text-xs text-gray-500 dark:border-gray-700 dark:text-gray-400">
          <p>© {new Date().getFullYear()} Tiklon. All rights reserved.</p>
          <button
            type="button"
            className="mt-1 text-blue-600 underline hover:text-blue-700 dark:text-blue-400"
            onClick={() => void openProductPage()}
          >
            {PRODUCT_DOMAIN}
          </button>
        </div>
      </ModalPanel>
    </Dialog>
  );
}
