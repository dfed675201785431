// What a barcode symbology can encode: the rule the canvas draws by and the panels and the quick
// toolbar warn by.

import JsBarcode from 'jsbarcode';

interface Encoder {
  valid(): boolean;
  encode(): EncodedPart | EncodedPart[];
}
type EncoderClass = new (text: string, options: object) => Encoder;
interface EncodedPart {
  data?: string;
}

// The encoder table by format name, as JsBarcode registers its symbologies.
const encoderOf = (JsBarcode as unknown as { getModule(name: string): EncoderClass | undefined }).getModule;

function flatten(parts: EncodedPart | EncodedPart[] | EncodedPart[][]): EncodedPart[] {
  return Array.isArray(parts) ? parts.flatMap((part) => flatten(part as EncodedPart | EncodedPart[])) : [parts];
}

/**
 * The bar pattern of a value ("1" a dark module, "0" a light one), all parts joined, or null when the
 * format has no encoder or refuses the value. Encoded without options, as the geometry needs only the
 * module count (a guarded EAN-13 gives its 95 modules).
 */
export function barcodeModules(text: unknown, format: unknown): string | null {
  if (typeof format !== 'string' || format in Object.prototype) return null;
  const Encoder = encoderOf(format);
  if (typeof Encoder !== 'function') return null;
  try {
    const encoder = new Encoder(String(text), {});
    if (!encoder.valid()) return null;
    return flatten(encoder.encode())
      .map((part) => part.data ?? '')
      .join('');
  } catch {
    return null;
  }
}

/** Whether the format can draw the value. */
export function canEncodeBarcode(text: unknown, format: unknown): boolean {
  return barcodeModules(text, format) !== null;
}
