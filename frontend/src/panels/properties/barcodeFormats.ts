// The barcode formats as the panel offers them, with what each accepts, and the notice shown while a
// value cannot be drawn in its format (the canvas draws a placeholder then, by the same rule).

import { canEncodeBarcode } from '../../model/barcodeEncoding';
import { BARCODE_FORMATS, type BarcodeFormat } from '../../model/shapes';

const UPPER_SET = 'The format accepts uppercase letters (A-Z), digits (0-9), and limited special characters (- . $ / + %).';

export const BARCODE_FORMAT_RULES: Record<BarcodeFormat, { rule: string; example: string }> = {
  CODE39: { rule: UPPER_SET, example: 'ABC-123456' },
  CODE93: { rule: UPPER_SET, example: 'ABC-123456' },
  CODE128: { rule: 'The format accepts any ASCII characters.', example: 'ABC-123456' },
  EAN13: { rule: 'The format requires 12 or 13 digits. The 13th digit is a checksum.', example: '1234567890128' },
  EAN8: { rule: 'The format requires 7 or 8 digits. The 8th digit is a checksum.', example: '12345670' },
  EAN5: { rule: 'The format requires 5 digits.', example: '01234' },
  EAN2: { rule: 'The format requires 2 digits.', example: '01' },
  UPC: { rule: 'The format requires 11 or 12 digits. The 12th digit is a checksum.', example: '012345678905' },
  ITF14: { rule: 'The format requires 13 or 14 digits.', example: '10012345000017' },
  ITF: { rule: 'The format requires a even number of digits.', example: '123456' },
  MSI: { rule: 'The format accepts digits (0-9) only.', example: '1234567890' },
  pharmacode: { rule: 'The format accepts digits (0-9). The value must be between 3 and 131070.', example: '1234' },
  codabar: {
    rule: 'The format accepts digits (0-9) and limited special characters (- $ : / + .).',
    example: '1234567890',
  },
};

/** The format's name as the list shows it: its first letter upper-cased (Pharmacode, Codabar). */
export function formatLabel(format: string): string {
  return format.charAt(0).toUpperCase() + format.slice(1);
}

export const BARCODE_FORMAT_OPTIONS = BARCODE_FORMATS.map((format) => ({ value: format, label: formatLabel(format) }));

const isKnownFormat = (format: unknown): format is BarcodeFormat =>
  typeof format === 'string' && (BARCODE_FORMATS as readonly string[]).includes(format);

export interface BarcodeNotice {
  title: string;
  rule: string;
  /** Null for a format the program does not know (a loaded design may carry one). */
  example: string | null;
}

/** Null while the value can be drawn in the format; otherwise what the panel tells the user. */
export function barcodeNotice(text: unknown, format: unknown): BarcodeNotice | null {
  if (canEncodeBarcode(text, format)) return null;
  const name = formatLabel(String(format ?? ''));
  if (!isKnownFormat(format)) {
    return { title: `Invalid ${name}`, rule: 'The format is not supported. Choose one from the list.', example: null };
  }
  const { rule, example } = BARCODE_FORMAT_RULES[format];
  return { title: `Invalid ${name}`, rule, example };
}
