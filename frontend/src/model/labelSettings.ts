// The open document's non-shape facts live on the window object (so that a page embedding the designer
// can hand values in before the scripts start); this module is the only one that reads or writes them
// (`designGlobal`, `setDesignGlobals`, the accessors below). The last label geometry and ruler unit are
// remembered across runs in local storage.

export type LabelType = 'rectangle' | 'circle';
export type RulerUnit = 'mm' | 'in';
export type SizeUnit = 'px' | 'mm' | 'in';

export interface SaveDialogHandle {
  handleSave: () => void | Promise<void>;
  showSavePrompt: (url: string) => void;
}

export interface LabelDefaults {
  designKey?: string;
  labelName?: string;
  labelWidth?: number;
  labelHeight?: number;
  labelMargin?: number;
  labelType?: string;
  labelContent?: unknown;
}

export interface LabelSizeChangedDetail {
  width: number;
  height: number;
  margin?: number;
  labelType?: string;
}

declare global {
  interface Window {
    labelWidth?: number;
    labelHeight?: number;
    labelMargin?: number;
    labelType?: string;
    labelName?: string;
    designId?: number;
    designKey?: string;
    isNewDesign?: boolean;
    labelContent?: unknown;
    pixelsPerMm?: number;
    csrfToken?: string;
    templateId?: number;
    saveDialogRef?: SaveDialogHandle;
    __labelDefaults?: LabelDefaults;
  }
  interface WindowEventMap {
    labelSizeChanged: CustomEvent<LabelSizeChangedDetail>;
    resetUnsavedChanges: CustomEvent<undefined>;
  }
}

export const LABEL_SETTINGS_KEY = 'tiklon.labelSettings';
export const DEFAULT_PIXELS_PER_MM = 3.779528;
export const DEFAULT_LABEL_NAME = 'New Design';
export const DEFAULT_LABEL_WIDTH_MM = 60;
export const DEFAULT_LABEL_HEIGHT_MM = 30;
export const MM_PER_INCH = 25.4;

export const LABEL_SIZE_CHANGED_EVENT = 'labelSizeChanged';
export const RESET_UNSAVED_CHANGES_EVENT = 'resetUnsavedChanges';

export interface LabelSettings {
  version: 1;
  widthMm: number;
  heightMm: number;
  marginMm: number;
  labelType: LabelType;
  rulerUnit: RulerUnit;
  updatedAt: number;
}

export type LabelSettingsInput = Pick<LabelSettings, 'widthMm' | 'heightMm' | 'marginMm' | 'labelType' | 'rulerUnit'>;

// Globals may be set by outside code, so they are read as "taken as a number": numeric text counts.
function asNumber(value: unknown): number {
  if (typeof value === 'number') return value;
  if (typeof value === 'string' && value.trim() !== '') return Number(value);
  return NaN;
}

/** The value as a number, or `fallback` when it is not a finite number or is zero. */
function nonZeroOr(value: unknown, fallback: number): number {
  const n = asNumber(value);
  return Number.isFinite(n) && n !== 0 ? n : fallback;
}

/** The value as a number, or `fallback` when it is not a finite number. */
function finiteOr(value: unknown, fallback: number): number {
  const n = asNumber(value);
  return Number.isFinite(n) ? n : fallback;
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

export function isValidLabelGeometry(width: number, height: number, margin: number): boolean {
  if (!isFiniteNumber(width) || !isFiniteNumber(height) || !isFiniteNumber(margin)) return false;
  if (width < 10 || width > 200 || height < 10 || height > 200) return false;
  if (margin < 0 || margin > 50) return false;
  return margin <= width / 2 && margin <= height / 2;
}

// ---- accessors -------------------------------------------------------------------------------

/** The open design's window globals. */
export type DesignGlobals = Pick<
  Window,
  | 'labelWidth'
  | 'labelHeight'
  | 'labelMargin'
  | 'labelType'
  | 'labelName'
  | 'designId'
  | 'designKey'
  | 'isNewDesign'
  | 'labelContent'
  | 'pixelsPerMm'
  | 'csrfToken'
  | 'templateId'
  | 'saveDialogRef'
  | '__labelDefaults'
>;

/** One global as the page or this program last set it, unchecked. */
export function designGlobal<K extends keyof DesignGlobals>(key: K): DesignGlobals[K] {
  return window[key];
}

/** Sets each given global (an `undefined` too). */
export function setDesignGlobals(fields: Partial<DesignGlobals>): void {
  Object.assign(window, fields);
}

/** Removes the globals from the window. */
export function forgetDesignGlobals(...keys: readonly (keyof DesignGlobals)[]): void {
  for (const key of keys) delete window[key];
}

export function getLabelName(): string {
  const name = window.labelName;
  return typeof name === 'string' && name !== '' ? name : DEFAULT_LABEL_NAME;
}

export function getLabelType(): LabelType {
  const type = window.labelType;
  return (typeof type === 'string' && type !== '' ? type : 'rectangle') as LabelType;
}

function pixelsPerMm(): number {
  return nonZeroOr(window.pixelsPerMm, DEFAULT_PIXELS_PER_MM);
}

/** Label size in `unit`; `width * scale` is always the size in design pixels. */
export function getLabelSize(unit: SizeUnit = 'px'): { width: number; height: number; scale: number } {
  const w = nonZeroOr(window.labelWidth, DEFAULT_LABEL_WIDTH_MM);
  const h = nonZeroOr(window.labelHeight, DEFAULT_LABEL_HEIGHT_MM);
  const p = pixelsPerMm();
  switch (unit) {
    case 'mm':
      return { width: w, height: h, scale: p };
    case 'in':
      return { width: w / MM_PER_INCH, height: h / MM_PER_INCH, scale: p * MM_PER_INCH };
    default:
      return { width: w * p, height: h * p, scale: 1 };
  }
}

export function getLabelMargin(unit: SizeUnit = 'px'): number {
  const m = finiteOr(window.labelMargin, 0);
  switch (unit) {
    case 'mm':
      return m;
    case 'in':
      return m / MM_PER_INCH;
    default:
      return m * pixelsPerMm();
  }
}

// ---- stored settings -------------------------------------------------------------------------

export function readLabelSettings(): LabelSettings | null {
  let parsed: unknown;
  try {
    const text = window.localStorage.getItem(LABEL_SETTINGS_KEY);
    if (!text) return null;
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return null;
  const r = parsed as Record<string, unknown>;
  if (r.version !== 1) return null;
  if (r.labelType !== 'rectangle' && r.labelType !== 'circle') return null;
  if (r.rulerUnit !== 'mm' && r.rulerUnit !== 'in') return null;
  if (!isFiniteNumber(r.widthMm) || !isFiniteNumber(r.heightMm) || !isFiniteNumber(r.marginMm)) return null;
  const heightMm = r.labelType === 'circle' ? r.widthMm : r.heightMm;
  if (!isValidLabelGeometry(r.widthMm, heightMm, r.marginMm)) return null;
  return {
    version: 1,
    widthMm: r.widthMm,
    heightMm,
    marginMm: r.marginMm,
    labelType: r.labelType,
    rulerUnit: r.rulerUnit,
    updatedAt: isFiniteNumber(r.updatedAt) ? r.updatedAt : Date.now(),
  };
}

/** Stores the record; an invalid geometry leaves the previous record in place, silently. */
export function writeLabelSettings(settings: LabelSettingsInput): void {
  const heightMm = settings.labelType === 'circle' ? settings.widthMm : settings.heightMm;
  if (!isValidLabelGeometry(settings.widthMm, heightMm, settings.marginMm)) return;
  const record: LabelSettings = {
    version: 1,
    widthMm: settings.widthMm,
    heightMm,
    marginMm: settings.marginMm,
    labelType: settings.labelType,
    rulerUnit: settings.rulerUnit,
    updatedAt: Date.now(),
  };
  try {
    window.localStorage.setItem(LABEL_SETTINGS_KEY, JSON.stringify(record));
  } catch {
    // storage full or unavailable: the settings are a convenience only
  }
}

export function getStoredRulerUnit(): RulerUnit {
  return readLabelSettings()?.rulerUnit ?? 'mm';
}

/** The record that describes the open label, as the page stores it on leaving. */
export function labelSettingsFromGlobals(rulerUnit: RulerUnit | null | undefined): LabelSettingsInput {
  const widthMm = nonZeroOr(window.labelWidth, DEFAULT_LABEL_WIDTH_MM);
  const labelType: LabelType = window.labelType === 'circle' ? 'circle' : 'rectangle';
  return {
    widthMm,
    heightMm: labelType === 'circle' ? widthMm : nonZeroOr(window.labelHeight, DEFAULT_LABEL_HEIGHT_MM),
    marginMm: finiteOr(window.labelMargin, 0),
    labelType,
    rulerUnit: rulerUnit || 'mm',
  };
}

export function storeLabelSettingsFromGlobals(rulerUnit: RulerUnit | null | undefined): void {
  writeLabelSettings(labelSettingsFromGlobals(rulerUnit));
}

// ---- page-wide events ------------------------------------------------------------------------

/** Listeners read the globals, so set them before firing. */
export function dispatchLabelSizeChanged(detail: LabelSizeChangedDetail): void {
  window.dispatchEvent(new CustomEvent(LABEL_SIZE_CHANGED_EVENT, { detail }));
}

export function dispatchResetUnsavedChanges(): void {
  window.dispatchEvent(new CustomEvent(RESET_UNSAVED_CHANGES_EVENT));
}

// ---- start-up --------------------------------------------------------------------------------

/** A dimension as it appears in a default name: whole numbers without decimals, 0 for non-finite. */
export function formatNameNumber(n: number): string {
  if (!Number.isFinite(n)) return '0';
  const rounded = Math.round(n);
  return String(Math.abs(n - rounded) <= 0.000001 ? rounded : n);
}

/** "{labelType}_{width}x{height}", the name a design gets from its label: rectangle_60x30. */
export function typeAndSizeName(labelType: string, widthMm: number, heightMm: number): string {
  return `${labelType}_${formatNameNumber(widthMm)}x${formatNameNumber(heightMm)}`;
}

function isDesignGiven(): boolean {
  const key = window.designKey;
  if (typeof key === 'string' && key.trim() !== '') return true;
  if (window.labelContent !== null && window.labelContent !== undefined) return true;
  return typeof window.designId === 'number' && window.designId > 0;
}

function applyLabelDefaults(defaults: LabelDefaults): void {
  window.designKey = typeof defaults.designKey === 'string' ? defaults.designKey : '';
  if (defaults.labelName !== undefined) window.labelName = defaults.labelName;
  if (typeof defaults.labelWidth === 'number') window.labelWidth = defaults.labelWidth;
  if (typeof defaults.labelHeight === 'number') window.labelHeight = defaults.labelHeight;
  if (typeof defaults.labelMargin === 'number') window.labelMargin = defaults.labelMargin;
  if (defaults.labelType !== undefined) window.labelType = defaults.labelType;
  window.labelContent = defaults.labelContent ?? null;
  window.designId = 0;
}

/**
 * Settles the globals once, before any view reads them: a new design takes the geometry stored by the
 * last run, the defaults fill the gaps, and the design gets its default name.
 */
export function initializeLabelGlobals(): void {
  if (!isDesignGiven()) {
    window.isNewDesign = true;
    const stored = readLabelSettings();
    if (stored) {
      window.labelWidth = stored.widthMm;
      window.labelHeight = stored.heightMm;
      window.labelMargin = stored.marginMm;
      window.labelType = stored.labelType;
    } else if (window.__labelDefaults && typeof window.__labelDefaults === 'object') {
      applyLabelDefaults(window.__labelDefaults);
    }
  }

  if (typeof window.labelName !== 'string' || window.labelName === '') window.labelName = DEFAULT_LABEL_NAME;
  const designId = asNumber(window.designId);
  window.designId = Number.isFinite(designId) ? designId : 0;
  if (typeof window.designKey !== 'string') window.designKey = '';
  window.labelWidth = nonZeroOr(window.labelWidth, DEFAULT_LABEL_WIDTH_MM);
  window.labelHeight = nonZeroOr(window.labelHeight, DEFAULT_LABEL_HEIGHT_MM);
  window.labelMargin = finiteOr(window.labelMargin, 0);
  if (typeof window.labelType !== 'string' || window.labelType === '') window.labelType = 'rectangle';
  // A handed-over name or type may hold a lone surrogate, which no save could store.
  window.labelName = window.labelName.toWellFormed();
  window.labelType = window.labelType.toWellFormed();
  window.pixelsPerMm = pixelsPerMm();

  if (window.labelName.trim() === '' || window.labelName === DEFAULT_LABEL_NAME) {
    window.labelName = typeAndSizeName(window.labelType, window.labelWidth, window.labelHeight);
  }

  console.log('Global configuration initialized:', {
    designId: window.designId,
    designKey: window.designKey,
    labelName: window.labelName,
    labelWidth: window.labelWidth,
    labelHeight: window.labelHeight,
    labelType: window.labelType,
    csrfToken: window.csrfToken,
    pixelsPerMm: window.pixelsPerMm,
  });
}
