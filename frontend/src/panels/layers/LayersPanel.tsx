// The layers list in the properties panel's content area: one row per shape, top-most first, to select,
// hide, lock, rename and delete shapes and to restack them by dragging rows. Rebuilt from the store at
// every change; rows are keyed by shape id, so a name field keeps its focus while the order changes.
// Only the rows in view (and a few beyond) are built, in a list as tall as all of them: thousands of
// rows held the page for seconds as they were laid out.

import { Eye, EyeOff, GripVertical, Layers, Lock, LockOpen, Trash2 } from 'lucide-react';
import { memo, useLayoutEffect, useRef, useState } from 'react';
import type { DragEvent, FocusEvent, MouseEvent, PointerEvent, ReactNode } from 'react';
import type { Shape } from '../../model/shapes';
import { useDesignStore } from '../../store/designStore';
import {
  deleteLayer,
  dragOverLayer,
  endLayerDrag,
  layerRows,
  renameLayer,
  selectLayer,
  startLayerDrag,
  toggleLayerLocked,
  toggleLayerVisible,
  type LayerDrag,
} from './layerActions';
import { builtRows, keptRows, useRowsInView } from './layerWindow';

/** A row's height as the panel lays it out, until the first row built is measured. */
const ROW_HEIGHT = 38;
/** Between rows. */
const ROW_GAP = 4;
/** Rows built beyond each edge of the view, so that a scroll shows built rows at once. */
const MARGIN_ROWS = 10;

function RowButton({ title, onClick, children }: { title: string; onClick: () => void; children: ReactNode }) {
  // Handled here and kept from the row, so that these buttons never select.
  const press = (event: MouseEvent) => {
    event.stopPropagation();
    onClick();
  };
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      className="flex shrink-0 items-center justify-center rounded p-0.5 text-gray-500 hover:bg-gray-200 hover:text-gray-800"
      onClick={press}
    >
      {children}
    </button>
  );
}

interface LayerRowProps {
  id: string;
  name: string;
  visible: boolean;
  locked: boolean;
  row: number;
  /** From the list's top, in px. */
  top: number;
  selected: boolean;
  drag: LayerDrag;
  /** Told the row being dragged, and null at the drag's end. */
  onDragged: (id: string | null) => void;
}

// Its fields, not the record: the store changes records in place, so a row of unchanged fields stays as
// it is when other shapes change (2,000 moved by an arrow key redraw no row).
const LayerRow = memo(function LayerRow({ id, name, visible, locked, row, top, selected, drag, onDragged }: LayerRowProps) {
  // A press in the name field makes the row not draggable until the next press on it, so that a drag
  // from there selects the name's text as in any field, where both engines would drag the row.
  const [pressInField, setPressInField] = useState(false);
  const onPointerDown = (event: PointerEvent) =>
    setPressInField(event.target instanceof HTMLInputElement && event.target.type === 'text');
  const onDragStart = (event: DragEvent) => {
    // Some engines start no drag without data.
    event.dataTransfer.effectAllowed = 'move';
    event.dataTransfer.setData('text/plain', id);
    startLayerDrag(drag, id, row);
    onDragged(id);
  };
  // WebKit fires only dragenter at the first move onto an element (the row or any part of it), and dragover
  // from its second move on: a quick stroke that reaches the last row with one move must count it too.
  const onDragOver = (event: DragEvent) => {
    event.preventDefault();
    dragOverLayer(drag, row);
  };
  const onDragEnd = () => {
    endLayerDrag(drag, id);
    onDragged(null);
  };
  return (
    <li
      draggable={!pressInField}
      data-layer-id={id}
      data-selected={selected || undefined}
      // Narrow gaps leave the name field room for names such as "Rectangle 12" beside a desktop scroll bar.
      className={`absolute inset-x-0 flex cursor-grab items-center gap-1 rounded-md px-2 py-1.5 ${selected ? 'bg-blue-50' : 'hover:bg-gray-100'}`}
      style={{ top }}
      onPointerDown={onPointerDown}
      onClick={() => selectLayer(id)}
      onDragStart={onDragStart}
      onDragEnter={onDragOver}
      onDragOver={onDragOver}
      onDragEnd={onDragEnd}
    >
      <GripVertical size={18} className="shrink-0 text-gray-300" aria-hidden="true" />
      <RowButton title={visible ? 'Hide' : 'Show'} onClick={() => toggleLayerVisible(id)}>
        {visible ? <Eye size={16} /> : <EyeOff size={16} />}
      </RowButton>
      <input
        type="text"
        aria-label="Layer name"
        // A name too long for the field still shows whole under the pointer.
        title={name}
        value={name}
        onChange={(event) => renameLayer({ id, name }, event.target.value)}
        className={`min-w-0 flex-1 rounded border px-1.5 py-0.5 text-sm outline-none focus:border-blue-300 ${
          selected ? 'border-blue-200 bg-blue-50' : 'border-transparent bg-transparent'
        }`}
      />
      <RowButton title={locked ? 'Unlock' : 'Lock'} onClick={() => toggleLayerLocked({ id, locked })}>
        {locked ? <Lock size={16} /> : <LockOpen size={16} />}
      </RowButton>
      <RowButton title="Delete" onClick={() => void deleteLayer({ id, name })}>
        <Trash2 size={14} className="text-red-500" />
      </RowButton>
    </li>
  );
});

function EmptyLayers() {
  return (
    <div className="flex h-full flex-col items-center justify-center px-4 text-center text-gray-400">
      <Layers size={36} aria-hidden="true" />
      <p className="mt-3 font-medium text-gray-600">No Layers</p>
      <p className="mt-1 text-xs">Add shapes from the left toolbar to start creating.</p>
    </div>
  );
}

function LayerList({ shapes, selectedShapes, drag }: { shapes: Shape[]; selectedShapes: string[]; drag: LayerDrag }) {
  const list = useRef<HTMLUListElement>(null);
  // As the engine lays a row out; measured on the first row built.
  const [rowHeight, setRowHeight] = useState(ROW_HEIGHT);
  // The row holding the focus and the row being dragged stay built wherever they are: a name field that
  // went would take the focus with it (and the keys typed next to the editor), and the drag's end would
  // reach no row.
  const [focused, setFocused] = useState<string | null>(null);
  const [dragged, setDragged] = useState<string | null>(null);
  const rows = layerRows(shapes);
  const pitch = rowHeight + ROW_GAP;
  const span = useRowsInView(list, rows.length, pitch, MARGIN_ROWS);
  useLayoutEffect(() => {
    const height = list.current?.querySelector('li')?.getBoundingClientRect().height;
    if (height) setRowHeight(height);
  }, []);
  const selected = new Set(selectedShapes);
  const onFocus = (event: FocusEvent) =>
    setFocused((event.target as Element).closest('li[data-layer-id]')?.getAttribute('data-layer-id') ?? null);
  const onBlur = (event: FocusEvent) => {
    if (!list.current?.contains(event.relatedTarget as Node | null)) setFocused(null);
  };
  return (
    <ul
      ref={list}
      aria-label="Layers"
      className="relative"
      style={{ height: rows.length * pitch - ROW_GAP }}
      onFocus={onFocus}
      onBlur={onBlur}
    >
      {builtRows(span, keptRows(rows, [focused, dragged])).map((row) => {
        const shape = rows[row];
        return (
          <LayerRow
            key={shape.id}
            id={shape.id}
            name={shape.name}
            visible={shape.visible}
            locked={shape.locked}
            row={row}
            top={row * pitch}
            selected={selected.has(shape.id)}
            drag={drag}
            onDragged={setDragged}
          />
        );
      })}
    </ul>
  );
}

export default function LayersPanel({ drag }: { drag: LayerDrag }) {
  const shapes = useDesignStore((s) => s.shapes);
  const selectedShapes = useDesignStore((s) => s.selectedShapes);
  // Names, visibility, locks and order change in place: the revision redraws the list after each.
  useDesignStore((s) => s.revision);
  if (shapes.length === 0) return <EmptyLayers />;
  return (
    <div>
      <LayerList shapes={shapes} selectedShapes={selectedShapes} drag={drag} />
      <p className="mt-4 border-t border-gray-200 pt-3 text-xs text-gray-400">Tip: drag and drop layers to reorder them.</p>
    </div>
  );
}
