// The rules of a number field's step buttons: how its value, step and bounds read, and what one step
// up or down gives. No DOM here.

/** What a number field's value, step or bound may be handed as. */
export type NumericInput = number | string | null | undefined;

// Plain decimal text: no hex, no "Infinity", no trailing letters.
const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;

/** The value as a finite number, or undefined when it is missing, empty or not a decimal number. */
export function readNumeric(value: NumericInput): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value !== 'string') return undefined;
  const text = value.trim();
  if (!DECIMAL.test(text)) return undefined;
  const n = Number(text);
  return Number.isFinite(n) ? n : undefined;
}

export interface StepInput {
  value: NumericInput;
  step?: NumericInput;
  min?: NumericInput;
  max?: NumericInput;
}

/**
 * The text one step up (+1) or down (-1) gives, or null when the result leaves [min, max].
 * An unreadable value steps from 0; a missing, zero, negative or unreadable step is 1 (a negative step
 * would turn the buttons round); an unreadable bound is no bound. The text is the shortest that reads
 * back as the result, so float sums show as they are (0.1 + 0.2 gives "0.30000000000000004").
 */
export function steppedValue({ value, step, min, max }: StepInput, direction: 1 | -1): string | null {
  const current = readNumeric(value) ?? 0;
  const readStep = readNumeric(step);
  const size = readStep !== undefined && readStep > 0 ? readStep : 1;
  const result = current + direction * size;
  const low = readNumeric(min);
  const high = readNumeric(max);
  if (low !== undefined && result < low) return null;
  if (high !== undefined && result > high) return null;
  return String(result);
}
