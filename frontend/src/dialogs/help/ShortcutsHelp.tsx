// The user guide: answers to five common questions and the list of keyboard and mouse shortcuts.
// Only its close button closes it.

import { MousePointer } from 'lucide-react';
import { Dialog } from '../frame/Dialog';
import { DialogPanel, ignoreEscape } from '../frame/DialogPanel';
import { GUIDE_QUESTIONS, GUIDE_SHORTCUTS, splitMouseKeys, type Tint } from './guideContent';

export interface ShortcutsHelpProps {
  isOpen: boolean;
  onClose: () => void;
}

const TINTS: Record<Tint, { card: string; question: string; answer: string }> = {
  blue: { card: 'bg-blue-50', question: 'text-blue-900', answer: 'text-blue-700' },
  green: { card: 'bg-green-50', question: 'text-green-900', answer: 'text-green-700' },
  yellow: { card: 'bg-yellow-50', question: 'text-yellow-900', answer: 'text-yellow-700' },
  purple: { card: 'bg-purple-50', question: 'text-purple-900', answer: 'text-purple-700' },
  red: { card: 'bg-red-50', question: 'text-red-900', answer: 'text-red-700' },
};

function KeyBadge({ keys }: { keys: string }) {
  const { lead, gestures } = splitMouseKeys(keys);
  return (
    <kbd className="inline-flex items-center gap-1 rounded bg-gray-100 px-2 py-1 font-mono text-sm text-gray-700">
      {lead && <span>{lead}</span>}
      {gestures.map((gesture, index) => (
        <span key={index} className="inline-flex items-center gap-1">
          <MousePointer size={12} aria-label="Mouse" />
          {gesture}
        </span>
      ))}
    </kbd>
  );
}

export default function ShortcutsHelp({ isOpen, onClose }: ShortcutsHelpProps) {
  return (
    <Dialog open={isOpen} onOpenChange={ignoreEscape}>
      <DialogPanel title="User Guide" titleClassName="text-2xl font-bold text-gray-900" onClose={onClose} className="w-[800px]">
        <section aria-labelledby="guide-questions" className="space-y-3">
          <h4 id="guide-questions" className="text-lg font-semibold text-gray-900">
            Frequently Asked Questions
          </h4>
          {GUIDE_QUESTIONS.map(({ question, answer, tint }) => (
            <div key={question} className={`rounded-lg p-4 ${TINTS[tint].card}`}>
              <h5 className={`font-semibold ${TINTS[tint].question}`}>{question}</h5>
              <p className={`mt-1 text-sm ${TINTS[tint].answer}`}>{answer}</p>
            </div>
          ))}
        </section>
        <section aria-labelledby="guide-shortcuts" className="mt-6">
          <h4 id="guide-shortcuts" className="mb-2 text-lg font-semibold text-gray-900">
            Keyboard Shortcuts
          </h4>
          <ul className="divide-y divide-gray-200">
            {GUIDE_SHORTCUTS.map(({ keys, description }) => (
              <li key={keys} className="flex items-center justify-between gap-4 px-2 py-2 hover:bg-gray-50">
                <KeyBadge keys={keys} />
                <span className="text-right text-sm text-gray-700">{description}</span>
              </li>
            ))}
          </ul>
        </section>
      </DialogPanel>
    </Dialog>
  );
}
