// What the context menu shows: its heading and its items, from the shapes and the selection.

import {
  ArrowDownToDot,
  ArrowDownToLine,
  ArrowUpFromDot,
  ArrowUpToLine,
  Copy,
  Lock,
  LockOpen,
  SquareCheckBig,
  Trash2,
  type LucideIcon,
} from 'lucide-react';
import type { ActionId } from '../actions/editorActions';
import { getShapeTypeName, type Shape } from '../model/shapes';
import { selectedInZOrder } from '../store/selectedShapes';

export interface ContextMenuItem {
  action: ActionId;
  /** The icon for the item's current label. */
  icon: (label: string) => LucideIcon;
  separatorBefore?: boolean;
}

const always = (icon: LucideIcon) => () => icon;

const SELECTION_ITEMS: readonly ContextMenuItem[] = [
  { action: 'duplicate', icon: always(Copy) },
  { action: 'delete', icon: always(Trash2) },
  { action: 'lock', icon: (label) => (label === 'Unlock' ? LockOpen : Lock) },
  { action: 'bringForward', icon: always(ArrowUpFromDot), separatorBefore: true },
  { action: 'sendBackward', icon: always(ArrowDownToDot) },
  { action: 'bringToFront', icon: always(ArrowUpToLine) },
  { action: 'sendToBack', icon: always(ArrowDownToLine) },
];

const BACKGROUND_ITEMS: readonly ContextMenuItem[] = [{ action: 'selectAll', icon: always(SquareCheckBig) }];

const selectedShapes = (shapes: readonly Shape[], selected: readonly string[]) => selectedInZOrder({ shapes, selectedShapes: selected });

/** "Background" without a selection; else the kind they share ("Barcodes"), or "Object(s)" for mixed kinds. */
export function contextMenuHeading(shapes: readonly Shape[], selected: readonly string[]): string {
  const chosen = selectedShapes(shapes, selected);
  if (chosen.length === 0) return 'Background';
  const type = chosen.every((shape) => shape.type === chosen[0].type) ? chosen[0].type : '';
  return getShapeTypeName(type, chosen.length > 1);
}

export function contextMenuItems(shapes: readonly Shape[], selected: readonly string[]): readonly ContextMenuItem[] {
  return selectedShapes(shapes, selected).length > 0 ? SELECTION_ITEMS : BACKGROUND_ITEMS;
}
