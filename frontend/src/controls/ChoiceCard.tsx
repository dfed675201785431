// One choice of a small set, drawn as a card: a blue border and a light blue ground when chosen. Put
// the cards of one set in an element with role "radiogroup".

import type { ReactNode } from 'react';
import { cx } from './classes';

export interface ChoiceCardProps {
  chosen: boolean;
  onChoose: () => void;
  /** Layout of the card's content; the frame's look is the card's own. */
  className?: string;
  children?: ReactNode;
}

export function ChoiceCard({ chosen, onChoose, className, children }: ChoiceCardProps) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={chosen}
      onClick={onChoose}
      className={cx(
        'flex min-w-0 flex-1 rounded-xl border-2 p-4 text-left transition-colors',
        chosen ? 'border-[#2563eb] bg-blue-50' : 'border-gray-200 bg-white hover:border-gray-300 hover:bg-gray-50',
        className,
      )}
    >
      {children}
    </button>
  );
}
