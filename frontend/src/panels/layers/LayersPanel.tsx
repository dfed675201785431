// The layers list in the properties panel's content area: one row per shape, top-most first, to select,
// hide, lock, rename and delete shapes and to restack them by dragging rows. Rebuilt from the store at
// every change; rows are keyed by shape id, so a name field keeps its focus while the order changes.

import { Eye, EyeOff, GripVertical, Layers, Lock, LockOpen, Trash2 } from 'lucide-react';
import type { DragEvent, MouseEvent, ReactNode } from 'react';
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

function LayerRow({ shape, row, selected, drag }: { shape: Shape; row: number; selected: boolean; drag: LayerDrag }) {
  const onDragStart = (event: DragEvent) => {
    // Some engines start no drag without data.
    event.dataTransfer.effectAllowed = 'move';
    event.dataTransfer.setData('text/plain', shape.id);
    startLayerDrag(drag, shape.id, row);
  };
  // WebKit fires only dragenter at the first move onto an element (the row or any part of it), and dragover
  // from its second move on: a quick stroke that reaches the last row with one move must count it too.
  const onDragOver = (event: DragEvent) => {
    event.preventDefault();
    dragOverLayer(drag, row);
  };
  return (
    <li
      draggable
      data-layer-id={shape.id}
      data-selected={selected || undefined}
      // Narrow gaps leave the name field room for names such as "Rectangle 12" beside a desktop scroll bar.
      className={`flex cursor-grab items-center gap-1 rounded-md px-2 py-1.5 ${selected ? 'bg-blue-50' : 'hover:bg-gray-100'}`}
      onClick={() => selectLayer(shape.id)}
      onDragStart={onDragStart}
      onDragEnter={onDragOver}
      onDragOver={onDragOver}
      onDragEnd={() => endLayerDrag(drag, shape.id)}
    >
      <GripVertical size={18} className="shrink-0 text-gray-300" aria-hidden="true" />
      <RowButton title={shape.visible ? 'Hide' : 'Show'} onClick={() => toggleLayerVisible(shape.id)}>
        {shape.visible ? <Eye size={16} /> : <EyeOff size={16} />}
      </RowButton>
      <input
        type="text"
        aria-label="Layer name"
        // A name too long for the field still shows whole under the pointer.
        title={shape.name}
        value={shape.name}
        onChange={(event) => renameLayer(shape, event.target.value)}
        className={`min-w-0 flex-1 rounded border px-1.5 py-0.5 text-sm outline-none focus:border-blue-300 ${
          selected ? 'border-blue-200 bg-blue-50' : 'border-transparent bg-transparent'
        }`}
      />
      <RowButton title={shape.locked ? 'Unlock' : 'Lock'} onClick={() => toggleLayerLocked(shape)}>
        {shape.locked ? <Lock size={16} /> : <LockOpen size={16} />}
      </RowButton>
      <RowButton title="Delete" onClick={() => void deleteLayer(shape)}>
        <Trash2 size={14} className="text-red-500" />
      </RowButton>
    </li>
  );
}

function EmptyLayers() {
  return (
    <div className="flex h-full flex-col items-center justify-center px-4 text-center text-gray-400">
      <Layers size={36} aria-hidden="true" />
      <p className="mt-3 font-medium text-gray-600">No Layers</p>
      <p className="mt-1 text-xs">Add shapes from the left toolbar to start creating.</p>
    </div>
  );
}

export default function LayersPanel({ drag }: { drag: LayerDrag }) {
  const shapes = useDesignStore((s) => s.shapes);
  const selectedShapes = useDesignStore((s) => s.selectedShapes);
  // Names, visibility, locks and order change in place: the revision redraws the list after each.
  useDesignStore((s) => s.revision);
  if (shapes.length === 0) return <EmptyLayers />;
  const selected = new Set(selectedShapes);
  return (
    <div>
      <ul aria-label="Layers" className="flex flex-col gap-1">
        {layerRows(shapes).map((shape, row) => (
          <LayerRow key={shape.id} shape={shape} row={row} selected={selected.has(shape.id)} drag={drag} />
        ))}
      </ul>
      <p className="mt-4 border-t border-gray-200 pt-3 text-xs text-gray-400">Tip: drag and drop layers to reorder them.</p>
    </div>
  );
}
